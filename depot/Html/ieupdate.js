// Writes the markup that embeds the quiz movie. Kept in a script so that browsers which ask the user to
// activate embedded content written into the page itself start the movie at once. Browsers without a
// Flash player play it through the SWF emulator that the page loads beside the movie (ruffle.js), which
// takes the markup over; these settings make it start the movie as a player would.
// The four faces of DejaVu Sans for the movie's device text, lying beside this script as the emulator does. The
// emulator fetches every face listed before it shows the movie; the export empties the list (and leaves the
// files out) for a quiz that shows no device text, and lists its font movie in their place for a quiz whose
// letters the faces lack (the emulator draws each style from one face only).
var zvDeviceFonts = ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"];
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {
  autoplay: "on",
  unmuteOverlay: "hidden",
  splashScreen: false,
  warnOnUnsupportedContent: false,
  logLevel: "error",
  // The emulator's own WebGL renderer first: over the wgpu one on a machine that draws in software (no
  // graphics acceleration, as on many school and virtual machines) the emulator lays a notice over the movie
  // at the first pointer move, and the learner's first click only closes it.
  preferredRenderer: "webgl",
  // Device text in all four faces.
  fontSources: (function () {
    var script = document.currentScript;
    var folder = script && script.src ? script.src.replace(/[^\/]*$/, "") : "";
    var faces = [];
    for (var i = 0; i < zvDeviceFonts.length; i++) faces.push(folder + zvDeviceFonts[i]);
    return faces;
  })(),
  defaultFonts: zvDeviceFonts.length ?
      { sans: ["DejaVu Sans"], serif: ["DejaVu Sans"], typewriter: ["DejaVu Sans"] } : {}
};

// base: the folder that the movie's relative loads (data movie, pictures, sounds) resolve against.
function zvWriteMovie(movie, width, height, bgcolor, base, id) {
  function attr(text) {
    return String(text).replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;");
  }
  var params = {
    movie: movie,
    quality: "high",
    bgcolor: bgcolor,
    base: base || ".",
    allowScriptAccess: "sameDomain",
    allowFullScreen: "false",
    menu: "false",
    wmode: "window"
  };
  var html = '<object classid="clsid:d27cdb6e-ae6d-11cf-96b8-444553540000" id="' + attr(id) + '" width="' +
      attr(width) + '" height="' + attr(height) + '">';
  var embed = '<embed type="application/x-shockwave-flash" name="' + attr(id) + '" width="' + attr(width) +
      '" height="' + attr(height) + '" src="' + attr(movie) + '" swLiveConnect="true"';
  for (var name in params) {
    if (Object.prototype.hasOwnProperty.call(params, name)) {
      html += '<param name="' + name + '" value="' + attr(params[name]) + '">';
      if (name !== "movie") {
        embed += " " + name + '="' + attr(params[name]) + '"';
      }
    }
  }
  document.write(html + embed + "></embed></object>");
}

// The movie object by its id, whichever markup the browser used.
function zvMovie(id) {
  var node = document.getElementById(id);
  if (node && typeof node.SetVariable === "undefined" && document.embeds && document.embeds[id]) {
    return document.embeds[id];
  }
  return node || (document.embeds ? document.embeds[id] : null);
}
