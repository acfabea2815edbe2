// SCORM 2004 run-time: finds the learning management system's API object up the chain of parent windows
// and openers, and wraps its calls. Values cross as strings; "true" and "false" report success.
var zvScorm = (function () {
  var api = null;
  var started = false;
  var finished = false;
  var lastError = "";

  function apiOf(win) {
    try {
      return win && win.API_1484_11 ? win.API_1484_11 : null;
    } catch (e) {
      return null;  // a window of another origin
    }
  }

  function search(win) {
    for (var hops = 0; win && hops < 500; hops++) {
      var found = apiOf(win);
      if (found) {
        return found;
      }
      var parent = null;
      try {
        parent = win.parent;
      } catch (e) {
        parent = null;
      }
      if (!parent || parent === win) {
        break;
      }
      win = parent;
    }
    return null;
  }

  function find() {
    if (!api) {
      api = search(window);
      if (!api) {
        try {
          api = search(window.opener) || search(window.top.opener);
        } catch (e) {
          api = null;
        }
      }
    }
    return api;
  }

  function check(result) {
    var ok = String(result) === "true";
    if (!ok && api) {
      var code = api.GetLastError();
      lastError = code + " " + api.GetErrorString(code);
    }
    return ok;
  }

  return {
    kind: "scorm2004",
    start: function () {
      if (started) {
        return true;
      }
      if (!find()) {
        lastError = "No learning management system was found.";
        return false;
      }
      started = check(api.Initialize(""));
      return started;
    },
    get: function (name) {
      if (!started) {
        return "";
      }
      var value = api.GetValue(name);
      if (String(api.GetLastError()) !== "0") {
        check("false");
      }
      return String(value);
    },
    set: function (name, value) {
      return started && !finished && check(api.SetValue(name, String(value)));
    },
    commit: function () {
      return started && !finished && check(api.Commit(""));
    },
    finish: function () {
      if (!started || finished) {
        return false;
      }
      finished = true;
      return check(api.Terminate(""));
    },
    error: function () {
      return lastError;
    }
  };
})();
