// The video preview of the Media tab: plays the FLV file the host names, at the host's volume, on the
// clip "screen" (a Video object named "video" filling the stage), and tells the host when the stream has
// ended. Asks the host: getFLVPath (the file's address), getFLVInitialSoundLevel (0..100). Tells the host:
// setEndofStream. The host may call: playFLV (pause, go on, or play again once ended), setVolume(level).
stop();
var zvHost = flash.external.ExternalInterface;
var zvConnection = new NetConnection();
zvConnection.connect(null);
var zvStream = new NetStream(zvConnection);
screen.video.attachVideo(zvStream);
screen.attachAudio(zvStream);
var zvSound = new Sound(screen);
var zvPath = "";
var zvPaused = false;
var zvEnded = false;

// A volume the host sends, as a number 0..100; anything else keeps the full volume.
function zvLevel(value) {
  var n = Number(value);
  if (isNaN(n)) return 100;
  return Math.max(0, Math.min(100, n));
}

zvStream.onStatus = function(info) {
  if (info.code == "NetStream.Play.Stop" && !zvEnded) {
    zvEnded = true;
    if (zvHost.available) zvHost.call("setEndofStream");
  }
};

function zvPlay() {
  if (zvPath == "") return;
  if (zvEnded) {
    zvEnded = false;
    zvPaused = false;
    zvStream.play(zvPath);
    return;
  }
  zvPaused = !zvPaused;
  zvStream.pause(zvPaused);
}

if (zvHost.available) {
  zvHost.addCallback("playFLV", null, zvPlay);
  zvHost.addCallback("setVolume", null, function(level) { zvSound.setVolume(zvLevel(level)); });
  zvSound.setVolume(zvLevel(zvHost.call("getFLVInitialSoundLevel")));
  var answer = zvHost.call("getFLVPath");
  if (answer != null && answer != undefined) zvPath = String(answer);
  if (zvPath != "") zvStream.play(zvPath);
}
