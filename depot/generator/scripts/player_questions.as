// The quiz player: questions. Reading an item of the quiz XML, drawing the questions of the categories,
// showing each question type's answers, and judging a response (complete, correct, points, feedback, branch).

var zvTypeHints = {mr: "multiple", ed: "fillin", wb: "wordbank", mdd: "match", odd: "order", cz: "clickmap"};

function zvReadQuestion(item, category) {
  var qn = zvChild(item, "question");
  var q = {};
  q.type = zvText(zvChild(item, "type"));
  q.id = zvNum(qn, "id", 0);
  q.category = category;
  q.html = zvText(qn);
  var sc = zvChild(item, "scenario");
  q.scenario = zvNum(sc, "scinclude", 0) != 0 ? zvText(sc) : "";
  q.shuffle = zvAttr(qn, "shuffle", "n") == "y";
  q.byanswer = zvNum(qn, "scorelevel", 0) == 1;
  q.points = zvNum(qn, "points", 0);
  q.feedback = zvAttr(qn, "feedback", "n");
  q.feedbackok = zvAttr(qn, "feedbackok", "");
  q.feedbackwrong = zvAttr(qn, "feedbackwrong", "");
  q.audiook = zvAttr(qn, "audiook", "n") == "y";
  q.audiowrong = zvAttr(qn, "audiowrong", "n") == "y";
  q.actionok = zvNum(qn, "actionok", 0);
  q.actionwrong = zvNum(qn, "actionwrong", 0);
  var attempts = zvNum(qn, "attempts", 0);
  q.attempts = attempts <= 0 || attempts == 9999 ? -1 : attempts;
  q.review = zvAttr(qn, "review", "");
  q.reviewaudio = zvAttr(qn, "review_audio", "n") == "y";
  q.audio = zvAttr(qn, "audio", "n") == "y";
  q.timelimited = zvAttr(qn, "time_limited", "n") == "y";
  q.seconds = zvNum(qn, "hh", 0) * 3600 + zvNum(qn, "mm", 0) * 60 + zvNum(qn, "ss", 0);
  q.showtime = zvAttr(qn, "time_limited_show", "y") == "y";
  q.media = zvAttr(qn, "mediatype", null) == null ? -1 : zvNum(qn, "mediatype", 0);
  q.mediawidth = zvNum(qn, "mediawidth", 320);
  q.mediaheight = zvNum(qn, "mediaheight", 240);
  q.medianewwindow = zvFlag(qn, "medianewwindow", false);
  q.mediaautoplay = zvFlag(qn, "mediaautoplay", true);
  q.mediacontrols = zvFlag(qn, "mediashowcontrols", true);
  q.mediavolume = zvNum(qn, "mediavolume", 100);
  q.mediamute = zvNum(qn, "mediamute", 0) != 0;
  q.answers = [];
  var list = zvChildren(item, "answer");
  for (var i = 0; i < list.length; i++) {
    var a = list[i];
    if (q.type == "cz") {
      q.area = {left: zvNum(a, "left", 0), right: zvNum(a, "right", 0), top: zvNum(a, "top", 0),
                bottom: zvNum(a, "bottom", 0), scaled: zvAttr(a, "scaled", "n") == "y"};
      continue;
    }
    q.answers.push({index: q.answers.length, id: zvNum(a, "id", 0), html: zvText(a),
                    correct: zvAttr(a, "correct", "n") == "y", feedback: zvAttr(a, "feedback", ""),
                    points: zvNum(a, "points", 0), action: zvNum(a, "action", 0),
                    audio: zvAttr(a, "audio", "n") == "y", match: zvAttr(a, "match", ""), idc: zvNum(a, "idc", 0)});
  }
  q.response = null;
  q.tries = 0;
  q.locked = false;
  q.result = null;
  return q;
}

// The questions of the quiz in the order they are asked: per category, all or the count asked for (the
// must-include questions first), in random order when the category says so.
function zvDrawQuestions(categoriesNode) {
  var out = [];
  var cats = zvChildren(categoriesNode, "category");
  for (var c = 0; c < cats.length; c++) {
    var cat = cats[c];
    var category = {name: zvAttr(cat, "name", ""), id: zvNum(cat, "id", 0), checkscore: zvAttr(cat, "checkscore", "n") == "y",
                    passingscore: zvNum(cat, "passingscore", 0)};
    var items = zvChildren(cat, "item");
    var random = zvAttr(cat, "randomize", "n") == "y";
    var chosen = items;
    if (zvAttr(cat, "includeall", "y") != "y") {
      var count = zvNum(cat, "include", 0);
      var must = [];
      var rest = [];
      for (var i = 0; i < items.length; i++) {
        if (zvAttr(zvChild(items[i], "question"), "include", "n") == "y") must.push(i);
        else rest.push(i);
      }
      if (random) zvShuffle(rest);
      var picked = must.concat(rest).slice(0, Math.max(count, must.length));
      picked.sort(function(a, b) { return a - b; });
      chosen = [];
      for (var k = 0; k < picked.length; k++) chosen.push(items[picked[k]]);
    }
    if (random) chosen = zvShuffle(chosen.concat());
    for (var j = 0; j < chosen.length; j++) {
      var q = zvReadQuestion(chosen[j], category);
      if (q.type == "tf" || q.type == "mc" || q.type == "mr" || q.type == "ed" || q.type == "wb" || q.type == "mdd" ||
          q.type == "odd" || q.type == "cz") {
        out.push(q);
      }
    }
  }
  return out;
}

// The most a question can give.
function zvMaxPoints(q) {
  if (!q.byanswer || q.type == "odd" || q.type == "cz") return q.points;
  var total = 0;
  var best = 0;
  for (var i = 0; i < q.answers.length; i++) {
    var p = q.answers[i].points;
    if (p > 0) total += p;
    best = Math.max(best, p);
  }
  return q.type == "mr" || q.type == "mdd" ? total : best;
}

// ---- judging

function zvJudge(q) {
  var r = {complete: false, correct: false, points: 0, feedback: "", action: 0, answer: null};
  var resp = q.response;
  var t = q.type;
  if (t == "tf" || t == "mc" || t == "wb") {
    if (resp != null) {
      var a = q.answers[resp];
      r.complete = true;
      r.answer = a;
      r.correct = a.correct;
      r.points = q.byanswer ? a.points : (a.correct ? q.points : 0);
      if (q.feedback == "a") r.feedback = a.feedback;
      r.action = a.action;
    }
  } else if (t == "mr") {
    var any = false;
    var all = true;
    var sum = 0;
    for (var i = 0; i < q.answers.length; i++) {
      var on = resp != null && resp[i] == true;
      any = any || on;
      if (on != q.answers[i].correct) all = false;
      if (on) sum += q.answers[i].points;
    }
    r.complete = any;
    r.correct = any && all;
    r.points = q.byanswer ? Math.max(0, sum) : (r.correct ? q.points : 0);
  } else if (t == "ed") {
    var typed = zvTrim(resp == null ? "" : resp).toLowerCase();
    r.complete = typed != "";
    for (var e = 0; e < q.answers.length && r.complete; e++) {
      // The answer without its formatting, or as written: a text such as "<i>" is the answer itself, not a tag.
      if (zvTrim(zvPlainText(q.answers[e].html)).toLowerCase() == typed || zvTrim(q.answers[e].html).toLowerCase() == typed) {
        r.correct = true;
        r.points = q.byanswer ? q.answers[e].points : q.points;
        break;
      }
    }
  } else if (t == "odd") {
    r.complete = resp != null;
    r.correct = r.complete;
    for (var o = 0; r.complete && o < resp.length; o++) {
      if (resp[o] != o) r.correct = false;
    }
    r.points = r.correct ? q.points : 0;
  } else if (t == "mdd") {
    var filled = 0;
    var right = 0;
    var pairPoints = 0;
    for (var m = 0; m < q.answers.length; m++) {
      var placed = resp == null ? undefined : resp[m];
      if (placed != undefined) filled++;
      if (placed == m) {
        right++;
        pairPoints += q.answers[m].points;
      }
    }
    r.complete = filled == q.answers.length && filled > 0;
    r.correct = right == q.answers.length && right > 0;
    r.points = q.byanswer ? Math.max(0, pairPoints) : (r.correct ? q.points : 0);
  } else if (t == "cz") {
    r.complete = resp != null;
    if (r.complete && q.area != undefined) {
      r.correct = resp.x >= q.area.left && resp.x <= q.area.right && resp.y >= q.area.top && resp.y <= q.area.bottom;
    }
    r.points = r.correct ? q.points : 0;
  }
  if (r.feedback == "" && q.feedback != "n") r.feedback = r.correct ? q.feedbackok : q.feedbackwrong;
  if (r.action == 0) r.action = r.correct ? q.actionok : q.actionwrong;
  return r;
}

// ---- answers on the page

// The glyph clip of the design's style ("Classic_rbchecked", or lower case in previews), or a drawn one.
function zvGlyph(row, kind, checked, size) {
  var style = kind == "rb" ? zvDesign.rbstyle : zvDesign.cbstyle;
  var suffix = "_" + kind + (checked ? "checked" : "unchecked");
  if (row.glyph != undefined) row.glyph.removeMovieClip();
  var g = row.attachMovie(style + suffix, "glyph", 10);
  if (g == undefined) g = row.attachMovie(style.toLowerCase() + suffix, "glyph", 10);
  if (g == undefined) {
    g = row.createEmptyMovieClip("glyph", 10);
    g.lineStyle(1, 0x404040, 100);
    g.beginFill(0xFFFFFF, 100);
    if (kind == "rb") {
      zvShape(g, 0, 0, 14, 14, 7);
    } else {
      zvShape(g, 0, 0, 14, 14, 0);
    }
    g.endFill();
    if (checked) {
      g.lineStyle();
      g.beginFill(0x202020, 100);
      zvShape(g, 4, 4, 6, 6, kind == "rb" ? 3 : 0);
      g.endFill();
    }
  }
  return g;
}

function zvRollover(row, w, h) {
  if (!zvDesign.rollover) return;
  var hl = row.createEmptyMovieClip("highlight", 1);
  hl.beginFill(zvDesign.rollovercolor, 30);
  zvShape(hl, -4, -2, w + 8, h + 4, 4);
  hl.endFill();
  hl._visible = false;
  row.onRollOver = function() { hl._visible = true; };
  row.onRollOut = function() { hl._visible = false; };
  row.onReleaseOutside = row.onRollOut;
}

// Draws the answers of q into the clip at (x, y), w wide; returns the height used. onChange runs when the
// response changes.
function zvShowAnswers(q, mc, x, y, w) {
  var t = q.type;
  if (t == "tf" || t == "mc" || t == "mr") return zvShowChoices(q, mc, x, y, w);
  if (t == "ed") return zvShowFillIn(q, mc, x, y, w);
  if (t == "wb") return zvShowWordBank(q, mc, x, y, w);
  if (t == "mdd") return zvShowMatch(q, mc, x, y, w);
  if (t == "odd") return zvShowOrder(q, mc, x, y, w);
  if (t == "cz") return zvShowClickMap(q, mc, x, y, w);
  return 0;
}

// The order answers are shown in, kept for the question's lifetime so a return to it looks the same.
function zvShownOrder(q) {
  if (q.order == undefined) {
    q.order = [];
    for (var i = 0; i < q.answers.length; i++) q.order.push(i);
    if (q.shuffle) zvShuffle(q.order);
  }
  return q.order;
}

function zvShowChoices(q, mc, x, y, w) {
  var multiple = q.type == "mr";
  var order = zvShownOrder(q);
  var top = y;
  var rows = [];
  for (var n = 0; n < order.length; n++) {
    var index = order[n];
    var a = q.answers[index];
    var row = mc.createEmptyMovieClip("answer" + n, mc.getNextHighestDepth());
    row._x = x;
    row._y = top;
    var label = zvLabel(row, "text", 26, 0, w - 30, zvDesign.fonts.answer, zvPlayerHtml(a.html));
    var h = Math.max(18, label._height);
    zvRollover(row, w, h);
    row.index = index;
    rows.push(row);
    var checked = multiple ? (q.response != null && q.response[index] == true) : q.response == index;
    var g = zvGlyph(row, multiple ? "cb" : "rb", checked, 14);
    g._y = (Math.min(h, 24) - g._height) / 2;
    zvMark(row, "Answer");
    row.onRelease = function() {
      if (zvDesignMode()) {
        zvElementClicked(q.type);
        return;
      }
      if (q.locked) return;
      if (multiple) {
        if (q.response == null) q.response = [];
        q.response[this.index] = q.response[this.index] != true;
      } else {
        q.response = this.index;
      }
      // An answer with a recording of its own plays it when chosen.
      if (q.answers[this.index].audio) zvPlaySound(q.id + "_" + q.answers[this.index].id + ".mp3");
      for (var k = 0; k < rows.length; k++) {
        var on = multiple ? q.response[rows[k].index] == true : q.response == rows[k].index;
        var gg = zvGlyph(rows[k], multiple ? "cb" : "rb", on, 14);
        gg._y = (Math.min(rows[k].text._height, 24) - gg._height) / 2;
      }
    };
    zvReport("answer:" + a.id, row, 14, 14);
    top += h + 8;
  }
  return top - y;
}

function zvShowFillIn(q, mc, x, y, w) {
  var field = zvInput(mc, "fillin", x, y, Math.min(w, 320), zvDesign.fonts.answer, false);
  if (q.response != null) field.text = q.response;
  field.onChanged = function() { q.response = field.text; };
  if (q.locked) field.type = "dynamic";
  zvReport("field:answer", field, 10, field._height);
  return field._height;
}

// A coloured box with a text, used for words, choices and order items.
function zvChip(mc, name, x, y, w, html, textColor, backColor, minHeight) {
  var chip = mc.createEmptyMovieClip(name, mc.getNextHighestDepth());
  chip._x = x;
  chip._y = y;
  var style = {size: zvDesign.fonts.answer.size, color: textColor, bold: false, italic: false};
  var label = zvLabel(chip, "text", 6, 3, w - 12, style, zvPlayerHtml(html));
  var h = Math.max(minHeight == undefined ? 20 : minHeight, label._height + 6);
  // Drawn on the chip itself, under its text.
  chip.paint = function(color, line) {
    this.clear();
    this.lineStyle(line ? 2 : 1, line ? 0xFFFFFF : 0x404040, 100);
    this.beginFill(color, 100);
    zvShape(this, 0, 0, w, h, 4);
    this.endFill();
  };
  chip.paint(backColor, false);
  chip.w = w;
  chip.h = h;
  return chip;
}

// Words go into the blank below the question by a click or by dragging.
function zvShowWordBank(q, mc, x, y, w) {
  var order = zvShownOrder(q);
  var dest = mc.createEmptyMovieClip("blank", mc.getNextHighestDepth());
  dest._x = x;
  dest._y = y;
  var fill = function() {
    // Found by its instance name each time: a property of the same name would outlive the field.
    if (dest.word != undefined) dest.word.removeTextField();
    var text = q.response == null ? "" : zvPlayerHtml(q.answers[q.response].html);
    var word = zvLabel(dest, "word", 6, 3, 188, zvDesign.fonts.wordbankdest, text);
    // A word of two lines makes the blank taller, not spill out of it.
    dest.clear();
    dest.lineStyle(1, 0x404040, 100);
    dest.beginFill(zvDesign.wordbank.dest, 100);
    zvShape(dest, 0, 0, 200, Math.max(26, word._height + 6), 4);
    dest.endFill();
  };
  fill();
  zvReport("blank", dest, 200, 26);
  // The words' rows leave room for a blank of the tallest word.
  var tallest = 0;
  for (var k = 0; k < order.length; k++) {
    var probe = zvLabel(mc, "probe", 0, 0, 188, zvDesign.fonts.wordbankdest, zvPlayerHtml(q.answers[order[k]].html));
    tallest = Math.max(tallest, probe._height + 6);
    probe.removeTextField();
  }
  var left = x;
  var top = y + Math.max(26, tallest) + 14;
  var rowBottom = top;
  for (var n = 0; n < order.length; n++) {
    var a = q.answers[order[n]];
    var chip = zvChip(mc, "word" + n, left, top, 140, a.html, zvDesign.wordbank.text, zvDesign.wordbank.back);
    rowBottom = Math.max(rowBottom, top + chip.h);
    chip.index = order[n];
    zvMark(chip, "Answer");
    zvDraggable(chip, q, function(c, target) {
      if (target == null || target == dest) {
        q.response = c.index;
        fill();
      }
    }, [dest]);
    zvReport("answer:" + a.id, chip, chip.w, chip.h);
    left += 150;
    if (left + 140 > x + w && n + 1 < order.length) {
      left = x;
      top = rowBottom + 8;
    }
  }
  // Down to the bottom of the tallest chip of the last row: two-line words stay inside the panel.
  return rowBottom + 4 - y;
}

// A chip that can be dragged onto one of the targets, or clicked. done(chip, target) gets the target it was
// dropped on, or null for a click.
function zvDraggable(chip, q, done, targets) {
  chip.onPress = function() {
    if (zvDesignMode() || q.locked) return;
    this.homeX = this._x;
    this.homeY = this._y;
    this.swapDepths(this._parent.getNextHighestDepth());
    this.startDrag(false);
  };
  chip.onRelease = chip.onReleaseOutside = function() {
    if (zvDesignMode()) {
      zvElementClicked(q.type);
      return;
    }
    if (q.locked) return;
    this.stopDrag();
    var moved = Math.abs(this._x - this.homeX) + Math.abs(this._y - this.homeY) > 4;
    var x = _root._xmouse;
    var y = _root._ymouse;
    this._x = this.homeX;
    this._y = this.homeY;
    if (!moved) {
      done(this, null);
      return;
    }
    for (var i = 0; i < targets.length; i++) {
      if (targets[i] != this && targets[i].hitTest(x, y, false)) {
        done(this, targets[i]);
        return;
      }
    }
  };
}

// Choices at the left, each with a slot; the matches at the right go into the slots by dragging, or by a
// click on the match and then on the slot.
function zvShowMatch(q, mc, x, y, w) {
  if (q.response == null) q.response = [];
  var order = zvShownOrder(q);
  var colW = Math.floor((w - 30) / 3);
  var slots = [];
  var top = y;
  var selected = null;
  var redraw = function() {
    for (var s = 0; s < slots.length; s++) {
      var slot = slots[s];
      if (slot.word != undefined) slot.word.removeTextField();
      var placed = q.response[slot.index];
      zvLabel(slot, "word", 6, 3, colW - 12,
                          {size: zvDesign.fonts.answer.size, color: zvDesign.match.matchtext, bold: false, italic: false},
                          placed == undefined ? "" : zvPlayerHtml(q.answers[placed].html));
    }
  };
  // Every slot is as tall as the tallest match that may be placed in it, so a placed match of two lines stays
  // inside its slot instead of covering the next.
  var tallest = 0;
  for (var k = 0; k < q.answers.length; k++) {
    var probe = zvLabel(mc, "probe", 0, 0, colW - 12,
                        {size: zvDesign.fonts.answer.size, color: 0, bold: false, italic: false},
                        zvPlayerHtml(q.answers[k].html));
    tallest = Math.max(tallest, probe._height + 6);
    probe.removeTextField();
  }
  for (var i = 0; i < q.answers.length; i++) {
    var a = q.answers[i];
    var choice = zvChip(mc, "choice" + i, x, top, colW, a.match, zvDesign.match.choicetext, zvDesign.match.choiceback,
                        tallest);
    var slot = mc.createEmptyMovieClip("slot" + i, mc.getNextHighestDepth());
    slot._x = x + colW + 10;
    slot._y = top;
    slot.index = i;
    slot.lineStyle(1, 0x404040, 100);
    slot.beginFill(zvDesign.match.matchback, 60);
    zvShape(slot, 0, 0, colW, choice.h, 4);
    slot.endFill();
    slot.onRelease = function() {
      if (zvDesignMode()) {
        zvElementClicked(q.type);
        return;
      }
      if (q.locked || selected == null) return;
      q.response[this.index] = selected.index;
      selected.paint(zvDesign.match.matchback, false);
      selected = null;
      redraw();
    };
    slots.push(slot);
    zvReport("slot:" + a.id, slot, colW, choice.h);
    top += choice.h + 8;
  }
  var right = y;
  for (var n = 0; n < order.length; n++) {
    var m = q.answers[order[n]];
    var chip = zvChip(mc, "match" + n, x + 2 * colW + 30, right, colW, m.html, zvDesign.match.matchtext,
                      zvDesign.match.matchback);
    chip.index = order[n];
    zvMark(chip, "Answer");
    zvDraggable(chip, q, function(c, target) {
      if (target == null) {
        if (selected != null) selected.paint(zvDesign.match.matchback, false);
        selected = c;
        c.paint(zvDesign.match.matchback, true);
        return;
      }
      q.response[target.index] = c.index;
      redraw();
    }, slots);
    zvReport("match:" + m.id, chip, chip.w, chip.h);
    right += chip.h + 8;
  }
  redraw();
  return Math.max(top, right) - y;
}

// Items in the order shown; a click on one item and then on another (or a drag onto it) swaps them.
function zvShowOrder(q, mc, x, y, w) {
  if (q.response == null) {
    // Always scrambled, and never shown already in order.
    q.response = [];
    for (var r = 0; r < q.answers.length; r++) q.response.push(r);
    zvShuffle(q.response);
    var same = true;
    for (var s = 0; s < q.response.length; s++) same = same && q.response[s] == s;
    if (same) q.response.reverse();
  }
  var chips = [];
  var selected = null;
  var top = y;
  var layout = function() {
    var t = y;
    for (var p = 0; p < q.response.length; p++) {
      var c = chips[q.response[p]];
      c._y = t;
      c.homeY = t;
      t += c.h + 6;
    }
  };
  var swap = function(a, b) {
    var pa = -1;
    var pb = -1;
    for (var p = 0; p < q.response.length; p++) {
      if (q.response[p] == a.index) pa = p;
      if (q.response[p] == b.index) pb = p;
    }
    q.response[pa] = b.index;
    q.response[pb] = a.index;
    layout();
  };
  for (var i = 0; i < q.answers.length; i++) {
    var chip = zvChip(mc, "item" + i, x, 0, Math.min(w, 360), q.answers[i].html, 0x000000, 0xFFFFFF);
    chip.index = i;
    zvMark(chip, "Answer");
    chips.push(chip);
  }
  for (var k = 0; k < chips.length; k++) {
    zvDraggable(chips[k], q, function(c, target) {
      if (target == null) {
        if (selected == null) {
          selected = c;
          c.paint(zvDesign.order.drag, true);
          return;
        }
        var other = selected;
        selected = null;
        other.paint(0xFFFFFF, false);
        if (other != c) swap(other, c);
        zvReportOrder(q, chips);
        zvFlushReports();
        return;
      }
      swap(c, target);
      zvReportOrder(q, chips);
      zvFlushReports();
    }, chips);
  }
  layout();
  zvReportOrder(q, chips);
  for (var h = 0; h < q.response.length; h++) top += chips[q.response[h]].h + 6;
  return top - y;
}

function zvReportOrder(q, chips) {
  for (var i = 0; i < chips.length; i++) zvReport("answer:" + q.answers[chips[i].index].id, chips[i], chips[i].w, chips[i].h);
}

// The click-map picture ("img" + id) with a marker where the last click was.
function zvShowClickMap(q, mc, x, y, w) {
  var holder = mc.createEmptyMovieClip("map", mc.getNextHighestDepth());
  holder._x = x;
  holder._y = y;
  var pic = holder.attachMovie("img" + q.id, "picture", 1);
  var pw = pic == undefined ? 320 : pic._width;
  var ph = pic == undefined ? 240 : pic._height;
  if (pic == undefined) {
    holder.lineStyle(1, 0x808080, 100);
    holder.beginFill(0xEEEEEE, 100);
    zvShape(holder, 0, 0, pw, ph, 0);
    holder.endFill();
  }
  // A picture wider than the page is shown smaller; clicks are measured in picture pixels either way.
  var scale = pw > w ? w / pw : 1;
  holder._xscale = holder._yscale = scale * 100;
  var marker = holder.createEmptyMovieClip("marker", 5);
  var mark = function() {
    marker.clear();
    if (q.response == null) return;
    marker.lineStyle(3 / scale, 0xFF0000, 100);
    marker.moveTo(q.response.x - 8, q.response.y - 8);
    marker.lineTo(q.response.x + 8, q.response.y + 8);
    marker.moveTo(q.response.x + 8, q.response.y - 8);
    marker.lineTo(q.response.x - 8, q.response.y + 8);
  };
  mark();
  zvMark(holder, "Picture");
  holder.onRelease = function() {
    if (zvDesignMode()) {
      zvElementClicked(q.type);
      return;
    }
    if (q.locked) return;
    q.response = {x: Math.round(holder._xmouse), y: Math.round(holder._ymouse)};
    mark();
  };
  // Reported by its top left corner, once the page's layout is final.
  zvReport("picture", holder, 0, 0);
  return ph * scale;
}
