// The info badge (20 x 20 pixels) keeps to the top right corner of the quiz's stage; it stays where it is
// when the stage width is unknown.
if (typeof _root.pjw == "number") {
  this._x = _root.pjw - 28;
  this._y = 8;
}
