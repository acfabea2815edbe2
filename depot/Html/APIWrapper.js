// The SCORM run-time of a course page, for SCORM 1.2 ("scorm12") and SCORM 2004 ("scorm2004") alike: finds
// the learning management system's API object up the chain of parent windows and openers, and wraps its calls
// under the version's names. Values cross as strings; "true" and "false" report success. Both packages carry
// this one file; each page names its version: var zvScorm = zvScormRuntime("scorm12");
function zvScormRuntime(kind) {
  var v12 = kind !== "scorm2004";
  var names = v12 ? {api: "API", initialize: "LMSInitialize", getValue: "LMSGetValue", setValue: "LMSSetValue",
                     commit: "LMSCommit", finish: "LMSFinish", lastError: "LMSGetLastError",
                     errorString: "LMSGetErrorString"}
                  : {api: "API_1484_11", initialize: "Initialize", getValue: "GetValue", setValue: "SetValue",
                     commit: "Commit", finish: "Terminate", lastError: "GetLastError", errorString: "GetErrorString"};
  var api = null;
  var started = false;
  var finished = false;
  var lastError = "";

  function apiOf(win) {
    try {
      return win && win[names.api] ? win[names.api] : null;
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
      var code = api[names.lastError]();
      lastError = code + " " + api[names.errorString](code);
    }
    return ok;
  }

  return {
    kind: v12 ? "scorm12" : "scorm2004",
    start: function () {
      if (started) {
        return true;
      }
      if (!find()) {
        lastError = "No learning management system was found.";
        return false;
      }
      started = check(api[names.initialize](""));
      return started;
    },
    get: function (name) {
      if (!started) {
        return "";
      }
      var value = api[names.getValue](name);
      if (String(api[names.lastError]()) !== "0") {
        check("false");
      }
      return String(value);
    },
    set: function (name, value) {
      return started && !finished && check(api[names.setValue](name, String(value)));
    },
    commit: function () {
      return started && !finished && check(api[names.commit](""));
    },
    finish: function () {
      if (!started || finished) {
        return false;
      }
      finished = true;
      return check(api[names.finish](""));
    },
    error: function () {
      return lastError;
    }
  };
}
