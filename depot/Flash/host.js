// The page that plays one movie for the program's player control. The program talks to it through
// the web channel object "bridge" (events up) and by running zvHost functions (calls down).
// See CONTRACT.md for what a movie registers so the program can reach its variables.
"use strict";

// Requests of the page's scheme on their way: a movie waiting for a file it loads must not be put to
// rest, since a suspended emulator would never take the file in.
var zvLoadsInFlight = 0;
var zvLastLoadEnded = 0;

// This browser's fetch() does not serve the page's own scheme, but XMLHttpRequest does: requests
// for the page's scheme go through it, so the emulator can load its module, the movie and the
// files the movie loads.
(function () {
  var nativeFetch = window.fetch ? window.fetch.bind(window) : null;
  var types = { wasm: "application/wasm", swf: "application/x-shockwave-flash", js: "text/javascript" };
  window.fetch = function (resource, init) {
    var url = new URL(resource instanceof Request ? resource.url : String(resource), document.baseURI);
    if (url.protocol !== location.protocol) {
      return nativeFetch ? nativeFetch(resource, init) : Promise.reject(new TypeError("fetch refused"));
    }
    zvLoadsInFlight++;
    var ended = false;
    function end() {
      if (ended) return;
      ended = true;
      zvLoadsInFlight--;
      zvLastLoadEnded++;
    }
    return new Promise(function (resolve, reject) {
      var xhr = new XMLHttpRequest();
      xhr.open((init && init.method) || "GET", url.href);
      xhr.responseType = "arraybuffer";
      xhr.onload = function () {
        end();
        var ext = url.pathname.split(".").pop().toLowerCase();
        var type = types[ext] || xhr.getResponseHeader("Content-Type") || "application/octet-stream";
        var status = xhr.status === 0 ? 200 : xhr.status;
        resolve(new Response(xhr.response, { status: status, headers: { "Content-Type": type } }));
      };
      xhr.onerror = function () { end(); reject(new TypeError("Failed to fetch " + url.href)); };
      xhr.send();
    });
  };
})();

window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {
  publicPath: "ruffle/",
  polyfills: false,
  autoplay: "on",
  unmuteOverlay: "hidden",
  splashScreen: false,
  letterbox: "on",
  showSwfDownload: false,
  warnOnUnsupportedContent: false,
  allowScriptAccess: true,
  logLevel: "error",
  // Device text in all four faces: without fonts of its own the emulator draws only regular sans.
  fontSources: ["ruffle/DejaVuSans.ttf", "ruffle/DejaVuSans-Bold.ttf", "ruffle/DejaVuSans-Oblique.ttf",
                "ruffle/DejaVuSans-BoldOblique.ttf"],
  defaultFonts: { sans: ["DejaVu Sans"], serif: ["DejaVu Sans"], typewriter: ["DejaVu Sans"] }
};

var zvHost = (function () {
  var bridge = null;
  var player = null;
  var options = { backgroundColor: "#ffffff", scale: "showAll", contextMenu: "on" };
  var pendingVariables = [];  // [name, value] set after the load, waiting for the movie's setter
  var restWhenStill = false;  // suspend the emulator while the stage stands still
  var stoppedByHost = false;  // the program stopped the movie: only a new load starts it again
  var offered = {};           // page functions the host answers: name -> reply value

  function registered(name) {
    return player !== null && Object.prototype.hasOwnProperty.call(player, name) &&
        typeof player[name] === "function";
  }

  // Hands queued variables to the movie's setter; false while the movie has not registered it.
  function flushVariables() {
    if (pendingVariables.length === 0) return true;
    if (!registered("zvSetVariable")) return false;
    while (pendingVariables.length > 0) {
      var item = pendingVariables.shift();
      player.zvSetVariable(item[0], item[1]);
    }
    return true;
  }

  // The emulator makes each function a movie registers (ExternalInterface.addCallback) a property of the
  // player element by Object.defineProperty. Watching for that on our player lets queued variables reach
  // the movie the moment it registers its setter: the program may make no further call that would
  // hand them over. The flush runs after the movie's own script has finished, never inside it.
  (function () {
    var define = Object.defineProperty;
    Object.defineProperty = function (target, name, descriptor) {
      var result = define.call(Object, target, name, descriptor);
      if (target !== null && target === player && pendingVariables.length > 0) {
        var watched = player;
        setTimeout(function () { if (player === watched) flushVariables(); }, 0);
      }
      return result;
    };
  })();

  // Resting: the emulator redraws its stage on every frame even when nothing on it changes, which keeps a
  // core busy under software rendering. While resting is on, a small copy of the stage is compared once a
  // second; after three equal copies in a row the emulator is suspended (its picture stays), and any input
  // on the page or any call from the program wakes it. A movie still loading shows no stage yet, so the
  // watch starts with the first picture drawn. Copies count only once the page has drawn a frame since the
  // last wake or input: a page that is not drawing yet (its view only just shown) has an emulator that has not
  // run either, and input handed to it must reach a running emulator, not one suspended again meanwhile.
  var rest = { timer: null, previous: null, same: 0, resting: false, sampler: null };

  function stageSample() {
    var root = player !== null ? player.shadowRoot : null;
    var canvas = root ? root.querySelector("canvas") : null;
    if (!canvas || canvas.width === 0 || canvas.height === 0) return null;
    if (rest.sampler === null) {
      rest.sampler = document.createElement("canvas");
      rest.sampler.width = 48;
      rest.sampler.height = 36;
    }
    var context = rest.sampler.getContext("2d", { willReadFrequently: true });
    context.clearRect(0, 0, 48, 36);
    context.drawImage(canvas, 0, 0, 48, 36);
    return context.getImageData(0, 0, 48, 36).data;
  }

  function sameSample(a, b) {
    if (a === null || b === null || a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) {
      if (a[i] !== b[i]) return false;
    }
    return true;
  }

  function watchStill() {
    if (rest.timer !== null) clearInterval(rest.timer);
    rest.timer = null;
    rest.previous = null;
    rest.same = 0;
    if (!restWhenStill || player === null || stoppedByHost) return;
    // This watch's own flag: a frame callback of an earlier watch still pending sets only that watch's.
    var drawn = false;
    afterFrame(function () { drawn = true; });
    var loadsSeen = zvLastLoadEnded;
    rest.timer = setInterval(function () {
      if (!drawn) return;
      // A stage that stands still while a file is on its way (the player's "Loading..." page waiting for
      // its data) is not at rest: the movie changes it once the file has arrived and been taken in.
      if (zvLoadsInFlight > 0 || zvLastLoadEnded !== loadsSeen) {
        loadsSeen = zvLastLoadEnded;
        rest.previous = null;
        rest.same = 0;
        return;
      }
      var sample = stageSample();
      var blank = sample === null;
      if (!blank) {
        blank = true;
        for (var i = 3; i < sample.length; i += 4) {
          if (sample[i] !== 0) { blank = false; break; }
        }
      }
      rest.same = !blank && sameSample(sample, rest.previous) ? rest.same + 1 : 0;
      rest.previous = sample;
      if (rest.same >= 2) {
        clearInterval(rest.timer);
        rest.timer = null;
        rest.resting = true;
        try { player.ruffle().suspend(); } catch (e) {}
        if (bridge !== null) bridge.rested();
      }
    }, 1000);
  }

  // Until the stage shows its first picture the program keeps a loading sign over it: starting the emulator and
  // taking in a movie can take long on a busy machine.
  var firstFrame = { timer: null };

  function watchFirstFrame() {
    if (firstFrame.timer !== null) clearInterval(firstFrame.timer);
    var watched = player;
    firstFrame.timer = setInterval(function () {
      if (player !== watched) {
        clearInterval(firstFrame.timer);
        firstFrame.timer = null;
        return;
      }
      // The emulator fills the stage with the movie's background before the movie draws anything on it: the
      // first picture is the first one of more than one colour.
      var sample = stageSample();
      if (sample === null) return;
      for (var i = 4; i < sample.length; i++) {
        if (sample[i] !== sample[i % 4]) {
          clearInterval(firstFrame.timer);
          firstFrame.timer = null;
          if (bridge !== null) bridge.firstFrame();
          return;
        }
      }
    }, 100);
  }

  // Runs `done` once a whole frame has been drawn from now on: the emulator's own frame has run by then. A hidden
  // page draws no frames, so this waits until it is shown.
  function afterFrame(done) {
    requestAnimationFrame(function () { requestAnimationFrame(done); });
  }

  function wake() {
    if (player === null || stoppedByHost) return;
    if (rest.resting) {
      rest.resting = false;
      try { player.ruffle().resume(); } catch (e) {}
    }
    if (restWhenStill) watchStill();
  }

  ["pointerdown", "pointerup", "pointermove", "wheel", "keydown", "keyup"].forEach(function (type) {
    window.addEventListener(type, function () { if (rest.resting || rest.timer !== null) wake(); }, true);
  });

  function unload() {
    if (rest.timer !== null) clearInterval(rest.timer);
    rest.timer = null;
    rest.resting = false;
    if (player !== null) {
      try { player.ruffle().suspend(); } catch (e) {}
      player.remove();
      player = null;
    }
    pendingVariables = [];
  }

  return {
    connect: function () {
      new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.bridge;
        bridge.pageReady();
      });
    },

    setBackground: function (color) {
      options.backgroundColor = color;
      document.body.style.backgroundColor = color;
    },

    setOptions: function (scale, menu, restStill) {
      options.scale = scale;
      options.contextMenu = menu ? "on" : "off";
      var was = restWhenStill;
      restWhenStill = !!restStill;
      if (was !== restWhenStill) wake();
    },

    load: function (url, base, parameters) {
      unload();
      if (!window.RufflePlayer.newest) {
        var note = document.createElement("p");
        note.style.cssText = "font: 13px sans-serif; margin: 12px; color: #000;";
        note.textContent = "The SWF player is not installed: run scripts/install-deps.sh, then build again.";
        var stage = document.getElementById("stage");
        stage.textContent = "";
        stage.appendChild(note);
        bridge.loadFailed("the SWF emulator is missing");
        return;
      }
      var ruffle = window.RufflePlayer.newest();
      player = ruffle.createPlayer();
      stoppedByHost = false;
      document.getElementById("stage").appendChild(player);
      // A suspended emulator shows a big play button over the stage; the program starts and stops movies.
      if (player.shadowRoot) {
        var hide = document.createElement("style");
        hide.textContent = "#play-button { display: none !important; }";
        player.shadowRoot.appendChild(hide);
      }
      player.ruffle().addFSCommandHandler(function (command, args) {
        bridge.fsCommand(String(command), args === undefined || args === null ? "" : String(args));
        return true;
      });
      var loading = player;
      watchFirstFrame();
      player.ruffle().load({
        url: url,
        base: base,
        parameters: parameters,
        allowScriptAccess: true,
        backgroundColor: options.backgroundColor,
        scale: options.scale,
        contextMenu: options.contextMenu,
        menu: options.contextMenu === "on",
        autoplay: "on",
        unmuteOverlay: "hidden",
        splashScreen: false
      }).then(function () {
        // The emulator keeps a trace observer only once its instance exists, which the load makes.
        if (player === loading) {
          player.ruffle().traceObserver = function (message) { bridge.trace(String(message)); };
          watchStill();
        }
      }).catch(function (e) { bridge.loadFailed(String(e)); });
    },

    unload: unload,

    // The program shows the movie again after it rested behind a picture. It is told with the first frame the
    // shown page draws: input it sends from then on reaches a running emulator on a visible page.
    wake: function (id) {
      wake();
      afterFrame(function () { if (bridge !== null) bridge.awake(id); });
    },

    stop: function () {
      if (player !== null) {
        stoppedByHost = true;
        watchStill();
        try { player.ruffle().suspend(); } catch (e) {}
      }
    },

    // Calls a function the movie registered; {ok, value} or {ok: false, error}.
    call: function (name, args) {
      if (player === null) return { ok: false, error: "no movie" };
      wake();
      if (!flushVariables()) return { ok: false, error: "zvSetVariable is not registered yet" };
      if (!registered(name)) return { ok: false, error: name + " is not registered" };
      try {
        var value = player[name].apply(player, args);
        return { ok: true, value: value === undefined ? null : value };
      } catch (e) {
        return { ok: false, error: String(e) };
      }
    },

    setVariable: function (name, value) {
      wake();
      pendingVariables.push([name, value]);
      flushVariables();
    },

    getVariable: function (name) {
      var result = zvHost.call("zvGetVariable", [name]);
      if (result.ok) result.value = result.value === null ? "" : String(result.value);
      return result;
    },

    // Offers window[name] to the movie: the call is reported to the program and answers `reply`.
    offer: function (name, reply) {
      offered[name] = reply;
      window[name] = function () {
        bridge.flashCall(name, Array.prototype.slice.call(arguments));
        return offered[name];
      };
    },

    setReply: function (name, reply) {
      if (Object.prototype.hasOwnProperty.call(offered, name)) offered[name] = reply;
    }
  };
})();
