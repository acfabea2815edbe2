// The preloader's timeline runs this on each of its two frames while the quiz movie loads: the bar (200 x 10
// pixels, the clip "zvbar" filling it) is centred on the quiz's stage, whose size the movie build leaves in
// the root variables pjw and pjh; it fills with the share loaded, and once everything is in the root timeline
// goes on.
this._x = (_root.pjw - 200) / 2;
this._y = (_root.pjh - 10) / 2;
var total = _root.getBytesTotal();
var loaded = _root.getBytesLoaded();
// Nothing is known while the total is 0.
if (0 < total) {
  zvbar._xscale = loaded * 100 / total;
  if (!(loaded < total)) _root.play();
}
