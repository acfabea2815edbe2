// The quiz player: helpers shared by its pages. Reading the quiz XML, captions, the design record with its
// defaults, and drawing (fills, frames, text fields in a text style, buttons).
// Everything lives on the root timeline of the quiz movie; pages are clips on the layer clip "zvpage".

// ---- XML

function zvChild(node, name) {
  if (node == null) return null;
  for (var c = node.firstChild; c != null; c = c.nextSibling) {
    if (c.nodeName == name) return c;
  }
  return null;
}

function zvChildren(node, name) {
  var out = [];
  if (node == null) return out;
  for (var c = node.firstChild; c != null; c = c.nextSibling) {
    if (c.nodeType == 1 && (name == null || c.nodeName == name)) out.push(c);
  }
  return out;
}

// The text of an element (its text children joined); "" for none.
function zvText(node) {
  if (node == null) return "";
  var s = "";
  for (var c = node.firstChild; c != null; c = c.nextSibling) {
    if (c.nodeType == 3) s += c.nodeValue;
  }
  return s;
}

function zvAttr(node, name, fallback) {
  if (node == null) return fallback;
  var v = node.attributes[name];
  if (v == undefined) return fallback;
  return v;
}

function zvNum(node, name, fallback) {
  var v = zvAttr(node, name, null);
  if (v == null || v == "") return fallback;
  var n = Number(v);
  return isNaN(n) ? fallback : n;
}

// "1", "y" and "true" are on; a missing attribute gives the fallback.
function zvFlag(node, name, fallback) {
  var v = zvAttr(node, name, null);
  if (v == null) return fallback;
  v = String(v).toLowerCase();
  return v == "1" || v == "y" || v == "yes" || v == "true";
}

// ---- text

function zvReplace(text, what, by) { return String(text).split(what).join(by); }

function zvEscape(text) {
  return zvReplace(zvReplace(zvReplace(String(text), "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
}

function zvTrim(text) {
  var s = String(text);
  var a = 0;
  var b = s.length;
  while (a < b && " \t\r\n".indexOf(s.charAt(a)) >= 0) a++;
  while (b > a && " \t\r\n".indexOf(s.charAt(b - 1)) >= 0) b--;
  return s.substring(a, b);
}

// The entity of player HTML starting at i ("&lt;", "&gt;", "&amp;", "&quot;"), or "".
function zvEntityAt(s, i) {
  var names = ["&lt;", "&gt;", "&amp;", "&quot;"];
  for (var n = 0; n < names.length; n++) {
    if (s.substr(i, names[n].length) == names[n]) return names[n];
  }
  return "";
}

// Player HTML as the quiz XML carries it: bold, italic, underline and links are tags, and the author's
// own "<", ">" and "&" come as entities. The text field gets exactly those tags and entities; any other
// "<", ">" and "&" is shown as written.
function zvPlayerHtml(text) {
  var s = String(text);
  var out = "";
  var i = 0;
  while (i < s.length) {
    var c = s.charAt(i);
    if (c == "<") {
      var close = s.indexOf(">", i);
      var tag = close < 0 ? "" : s.substring(i, close + 1);
      // The writer of player HTML spells its tags in lower case; "<B>" is the author's own text.
      if (tag == "<b>" || tag == "</b>" || tag == "<i>" || tag == "</i>" || tag == "<u>" || tag == "</u>" ||
          tag == "</a>") {
        out += tag;
        i = close + 1;
        continue;
      }
      if (tag.substr(0, 9) == "<a href=\"" && tag.charAt(tag.length - 2) == "\"") {
        var href = tag.substring(9, tag.length - 2);
        out += "<a href=\"" + zvReplace(zvReplace(href, "&", "&amp;"), "\"", "&quot;") + "\" target=\"_blank\">";
        i = close + 1;
        continue;
      }
      out += "&lt;";
    } else if (c == ">") {
      out += "&gt;";
    } else if (c == "&") {
      var entity = zvEntityAt(s, i);
      out += entity == "" ? "&amp;" : entity;
      i += entity == "" ? 0 : entity.length - 1;
    } else if (c == "\r" || c == "\n") {
      if (c == "\r" && s.charAt(i + 1) == "\n") i++;
      out += "<br>";
    } else {
      out += c;
    }
    i++;
  }
  return out;
}

// The plain text of player HTML (for comparing typed answers): tags dropped, entities read back.
function zvPlainText(text) {
  var s = String(text);
  var out = "";
  var depth = 0;
  for (var i = 0; i < s.length; i++) {
    var c = s.charAt(i);
    var close = s.indexOf(">", i);
    var tag = close < 0 ? "" : s.substring(i, close + 1);
    if (c == "<" && (tag == "<b>" || tag == "</b>" || tag == "<i>" || tag == "</i>" || tag == "<u>" ||
                     tag == "</u>" || tag == "</a>" || tag.substr(0, 8) == "<a href=")) {
      i = close;
      continue;
    }
    var entity = c == "&" ? zvEntityAt(s, i) : "";
    if (entity != "") {
      out += entity == "&lt;" ? "<" : entity == "&gt;" ? ">" : entity == "&amp;" ? "&" : "\"";
      i += entity.length - 1;
      continue;
    }
    out += c;
  }
  return out;
}

// Links of the form asfunction:OpenUrl,<address>,<window features> open a new browser window.
function OpenUrl(args) {
  var s = String(args);
  var comma = s.indexOf(",");
  var url = comma < 0 ? s : s.substr(0, comma);
  var features = comma < 0 ? "" : s.substr(comma + 1);
  if (flash.external.ExternalInterface.available) {
    flash.external.ExternalInterface.call("window.open", url, "_blank", features);
  } else {
    getURL(url, "_blank");
  }
}

// Text fields call link functions by name from their own clip; the global object makes OpenUrl reachable
// from every clip of the player.
_global.OpenUrl = OpenUrl;

// ---- captions

function zvCaption(group, id, fallback) {
  var g = zvChild(zvLanguage, group);
  for (var c = g == null ? null : g.firstChild; c != null; c = c.nextSibling) {
    if (c.nodeType == 1 && c.attributes.id == id) return zvText(c);
  }
  return fallback;
}

// ---- design record

function zvFontRecord(node, size, color, bold, italic, shadow, glow, glowColor) {
  var f = {size: size, color: color, bold: bold, italic: italic, dropshadow: shadow, glow: glow,
           glowcolor: glowColor, backenable: false, backcolor: 0xFFFFFF};
  if (node != null) {
    f.size = zvNum(node, "size", f.size);
    f.color = zvNum(node, "color", f.color);
    f.bold = zvFlag(node, "bold", f.bold);
    f.italic = zvFlag(node, "italic", f.italic);
    f.dropshadow = zvFlag(node, "dropshadow", f.dropshadow);
    f.glow = zvFlag(node, "glow", f.glow);
    f.glowcolor = zvNum(node, "glowcolor", f.glowcolor);
    f.backenable = zvFlag(node, "backenable", f.backenable);
    f.backcolor = zvNum(node, "backcolor", f.backcolor);
  }
  return f;
}

function zvBackRecord(node, enable, color) {
  return {enable: zvFlag(node, "backgroundenable", enable), borderwidth: zvNum(node, "borderwidth", 2),
          bordercolor: zvNum(node, "bordercolor", color), fill1: zvNum(node, "fillcolor1", 0xFF0000),
          fill2: zvNum(node, "fillcolor2", 0xFFFFFF)};
}

function zvButtonRecord(node, size, bold) {
  return {size: zvNum(node, "fontsize", size), color: zvNum(node, "fontcolor", 0xFFFFFF),
          bold: zvFlag(node, "fontbold", bold), border1: zvNum(node, "bordercolor1", 0x000000),
          border2: zvNum(node, "bordercolor2", 0xFFFFFF), fill1: zvNum(node, "fillcolor1", 0xFF0000),
          fill2: zvNum(node, "fillcolor2", 0xFFFFFF), fill3: zvNum(node, "fillcolor3", 0xFF0000),
          fill4: zvNum(node, "fillcolor4", 0xFF0000)};
}

function zvFillRecord(node, solid, gradient1, gradient2, enableTexture) {
  return {roundedcorners: zvFlag(node, "roundedcorners", false), dropshadow: zvFlag(node, "dropshadow", false),
          enableborder: zvFlag(node, "enableborder", true), bordercolor: zvNum(node, "bordercolor", 0),
          borderwidth: zvNum(node, "borderwidth", 3), filltype: zvNum(node, "backgroundfilltype", 0),
          solid: zvNum(node, "solidcolor", solid), gradient1: zvNum(node, "gradientlinearcolor1", gradient1),
          gradient2: zvNum(node, "gradientlinearcolor2", gradient2),
          angle: zvNum(node, "gradientlinearangle", 45), pattern: zvAttr(node, "pattern", ""),
          texture: zvFlag(node, "enabletexture", enableTexture) ? zvAttr(node, "texture", "") : "",
          textureamount: zvNum(node, "textureamount", 30), type: zvNum(node, "type", 0),
          linecolor: zvNum(node, "linecolor", 0), linewidth: zvNum(node, "linewidth", 4),
          transparency: zvNum(node, "transparency", 0)};
}

// Reads the "design" element (or the defaults for what it lacks) into zvDesign.
function zvReadDesign(node) {
  var d = {};
  var z = zvChild(node, "zvdisplay");
  d.title = zvFlag(z, "title", true);
  d.numbering = zvFlag(z, "numbering", true);
  d.numberingstyle = zvNum(z, "numberingstyle", 3);
  d.points = zvFlag(z, "points", true);
  d.score = zvFlag(z, "cscore", true);
  d.audio = zvFlag(z, "audio", true);
  d.info = zvFlag(z, "info", true);
  d.infoemail = zvAttr(z, "infoemail", "");
  d.infoweb = zvAttr(z, "infoweb", "");
  var font = zvChild(node, "defaultfont");
  d.fontname = zvAttr(font, "name", "Tahoma");
  d.embed = zvFlag(font, "embed", true);
  d.pagecolor = zvNum(zvChild(node, "html"), "pagecolor", 0xFFFFFF);
  d.player = zvFillRecord(zvChild(node, "player"), 0xFFFFFF, 0xFFFF00, 0xFF0000, false);
  if (zvChild(node, "player") == null) {
    d.player.dropshadow = true;
    d.player.borderwidth = 5;
  }
  d.slide = zvFillRecord(zvChild(node, "slide"), 0xFFFFFF, 0xFFFFFF, 0xFF0000, true);
  if (zvChild(node, "slide") == null) d.slide.bordercolor = 0xFFFF00;
  var f = {};
  f.title = zvFontRecord(zvChild(node, "titlefont"), 32, 0xFF0000, true, false, false, true, 0xFFFFFF);
  f.questioninfo = zvFontRecord(zvChild(node, "questioninfofont"), 12, 0x808080, false, true, false, false, 0);
  f.introduction = zvFontRecord(zvChild(node, "introductionfont"), 15, 0, false, false, false, false, 0);
  f.scenario = zvFontRecord(zvChild(node, "scenariofont"), 15, 0x800000, false, false, true, false, 0);
  f.question = zvFontRecord(zvChild(node, "questionfont"), 15, 0, false, false, true, false, 0);
  f.answer = zvFontRecord(zvChild(node, "answerfont"), 15, 0, false, false, true, false, 0);
  f.status = zvFontRecord(zvChild(node, "statusfont"), 16, 0x808000, false, false, false, false, 0);
  f.oninfo = zvFontRecord(zvChild(node, "oninfofont"), 15, 0, false, false, false, false, 0);
  f.onpass = zvFontRecord(zvChild(node, "onpassfont"), 15, 0x008000, true, false, false, false, 0);
  f.onfail = zvFontRecord(zvChild(node, "onfailfont"), 15, 0xFF0000, true, false, false, false, 0);
  f.ongrade = zvFontRecord(zvChild(node, "ongradefont"), 15, 0, false, false, false, false, 0);
  f.categories = zvFontRecord(zvChild(node, "categoriesfont"), 15, 0, false, false, false, false, 0);
  f.takecheck = zvFontRecord(zvChild(node, "takecheckfont"), 12, 0, false, false, false, false, 0);
  f.takemessage = zvFontRecord(zvChild(node, "takemessagefont"), 15, 0, false, false, true, false, 0);
  f.message = zvFontRecord(zvChild(node, "messagefont"), 15, 0xFF0000, false, false, false, false, 0);
  f.review = zvFontRecord(zvChild(node, "reviewfont"), 15, 0, false, false, false, false, 0);
  f.login = zvFontRecord(zvChild(node, "loginfont"), 15, 0, false, false, false, false, 0);
  f.timerquiz = zvFontRecord(zvChild(node, "timerquizfont"), 15, 0xFF0000, false, false, false, false, 0);
  f.tocitem = zvFontRecord(zvChild(node, "tocitemfont"), 12, 0, false, false, false, false, 0);
  f.wordbankdest = zvFontRecord(zvChild(node, "wordbankdestfont"), 12, 0xFFFF00, false, false, false, false, 0);
  d.fonts = f;
  d.scenarioback = zvBackRecord(zvChild(node, "scenariobackground"), false, 0);
  d.questionback = zvBackRecord(zvChild(node, "questionbackground"), false, 0);
  d.answerback = zvBackRecord(zvChild(node, "answerbackground"), true, 0x800000);
  d.topbutton = zvButtonRecord(zvChild(node, "topbutton"), 11, true);
  d.navbutton = zvButtonRecord(zvChild(node, "navigationbutton"), 10, false);
  var effects = zvChild(node, "soundeffects");
  d.soundeffects = effects == null ? true : zvText(effects) != "0";
  var roll = zvChild(node, "rollover");
  d.rollover = roll == null ? true : zvText(roll) != "0";
  d.rollovercolor = zvNum(roll, "color", 0x808080);
  var toc = zvChild(node, "toc");
  d.toc = zvFlag(toc, "display", true);
  d.tocpoints = zvFlag(toc, "points", true);
  d.tocicons = zvFlag(toc, "icons", false);
  var tb = zvChild(node, "tocbackground");
  d.tocback = {enable: zvFlag(tb, "enable", true), border: zvNum(tb, "border", 0), fill: zvNum(tb, "fill", 0x808080),
               shadow: zvFlag(tb, "shadow", true)};
  var tr = zvChild(node, "transition");
  d.transition = {name: zvAttr(tr, "name", "none"), duration: zvNum(tr, "duration", 0), from: zvNum(tr, "enter_from", 0)};
  var aq = zvChild(node, "animationquestion");
  d.animquestion = {name: String(zvAttr(aq, "name", "Fly In")).toLowerCase(), duration: zvNum(aq, "duration", 0),
                    from: zvNum(aq, "enter_from", 2)};
  var aa = zvChild(node, "animationanswer");
  d.animanswer = {name: String(zvAttr(aa, "name", "Fly In")).toLowerCase(), duration: zvNum(aa, "duration", 0),
                  from: zvNum(aa, "enter_from", 0), cascade: zvFlag(aa, "cascade", true)};
  var rb = zvChild(node, "rbstyle");
  d.rbstyle = rb == null ? "Classic" : zvText(rb);
  var cb = zvChild(node, "cbstyle");
  d.cbstyle = cb == null ? "Classic" : zvText(cb);
  var wb = zvChild(node, "wordbank");
  d.wordbank = {text: zvNum(wb, "textcolor", 0xFFFFFF), back: zvNum(wb, "backcolor", 0x808000),
                dest: zvNum(wb, "destbackcolor", 0x800000)};
  var order = zvChild(node, "order");
  d.order = {line: zvNum(order, "linecolor", 0x0000FF), drag: zvNum(order, "draglinecolor", 0xFF0000)};
  var match = zvChild(node, "match");
  d.match = {matchtext: zvNum(match, "matchtextcolor", 0xFFFFFF), choicetext: zvNum(match, "choicetextcolor", 0xFFFFFF),
             matchback: zvNum(match, "matchbackcolor", 0x800000), choiceback: zvNum(match, "choicebackcolor", 0x808000)};
  var fin = zvChild(node, "finishdisplay");
  d.finish = {status: zvFlag(fin, "status", true), userscore: zvFlag(fin, "userscore", true),
              passingscore: zvFlag(fin, "passingscore", true), feedback: zvFlag(fin, "feedback", true),
              categories: zvFlag(fin, "categories", false), finishbtn: zvFlag(fin, "finishbtn", true),
              reviewbtn: zvFlag(fin, "reviewbtn", true), printbtn: zvFlag(fin, "printbtn", true),
              reviewresponses: zvFlag(fin, "reviewresponses", true), savebtn: zvFlag(fin, "savebtn", false),
              savepreset: zvFlag(fin, "savepreset", false), saveurl: zvAttr(fin, "saveurl", "")};
  return d;
}

// ---- drawing

// A rectangle path, with rounded corners of radius r when r > 0.
function zvShape(mc, x, y, w, h, r) {
  if (r <= 0) {
    mc.moveTo(x, y);
    mc.lineTo(x + w, y);
    mc.lineTo(x + w, y + h);
    mc.lineTo(x, y + h);
    mc.lineTo(x, y);
    return;
  }
  r = Math.min(r, Math.min(w, h) / 2);
  mc.moveTo(x + r, y);
  mc.lineTo(x + w - r, y);
  mc.curveTo(x + w, y, x + w, y + r);
  mc.lineTo(x + w, y + h - r);
  mc.curveTo(x + w, y + h, x + w - r, y + h);
  mc.lineTo(x + r, y + h);
  mc.curveTo(x, y + h, x, y + h - r);
  mc.lineTo(x, y + r);
  mc.curveTo(x, y, x + r, y);
}

function zvGradient(mc, c1, c2, x, y, w, h, angle, alpha) {
  var matrix = {matrixType: "box", x: x, y: y, w: w, h: h, r: angle * Math.PI / 180};
  mc.beginGradientFill("linear", [c1, c2], [alpha, alpha], [0, 255], matrix);
}

// A bitmap the quiz movie exports, or null when it has none of that name.
function zvBitmap(name) {
  if (name == null || name == "") return null;
  var b = flash.display.BitmapData.loadBitmap(name);
  return b == undefined ? null : b;
}

// Fills an area with a fill record of the design (solid, linear gradient or wallpaper, then the texture).
function zvDrawFill(mc, rec, x, y, w, h, radius) {
  var alpha = 100 - rec.transparency;
  var pattern = rec.filltype == 2 ? zvBitmap(rec.pattern) : null;
  if (rec.enableborder && rec.borderwidth > 0) {
    mc.lineStyle(rec.borderwidth, rec.bordercolor, 100);
  } else {
    mc.lineStyle();
  }
  if (pattern != null) mc.beginBitmapFill(pattern);
  else if (rec.filltype == 1) zvGradient(mc, rec.gradient1, rec.gradient2, x, y, w, h, rec.angle, alpha);
  else mc.beginFill(rec.solid, alpha);
  zvShape(mc, x, y, w, h, radius);
  mc.endFill();
  var texture = zvBitmap(rec.texture);
  if (texture != null) {
    var t = mc.createEmptyMovieClip("texture", mc.getNextHighestDepth());
    t._alpha = rec.textureamount;
    t.beginBitmapFill(texture);
    zvShape(t, x, y, w, h, radius);
    t.endFill();
  }
}

// A panel background record (scenario, question, answers) behind an area.
function zvDrawPanel(mc, rec, x, y, w, h) {
  if (!rec.enable) return;
  mc.lineStyle(rec.borderwidth, rec.bordercolor, 100);
  zvGradient(mc, rec.fill1, rec.fill2, x, y, w, h, 90, 100);
  zvShape(mc, x, y, w, h, 6);
  mc.endFill();
}

function zvFormat(style) {
  var f = new TextFormat();
  f.font = zvDesign.embed ? zvDesign.fontname : "_sans";
  f.size = style.size;
  f.color = style.color;
  f.bold = style.bold;
  f.italic = style.italic;
  return f;
}

function zvTextFilters(target, style) {
  var filters = [];
  if (style.dropshadow) filters.push(new flash.filters.DropShadowFilter(2, 45, 0x000000, 0.4, 2, 2, 1, 1));
  if (style.glow) filters.push(new flash.filters.GlowFilter(style.glowcolor, 1, 4, 4, 3, 1));
  if (filters.length > 0) target.filters = filters;
}

// A text field in one of the design's text styles, as wide as given and as high as its text.
function zvLabel(parent, name, x, y, w, style, html) {
  var depth = parent.getNextHighestDepth();
  parent.createTextField(name, depth, x, y, w, 20);
  var t = parent[name];
  t.multiline = true;
  t.wordWrap = true;
  t.selectable = false;
  t.html = true;
  t.embedFonts = zvDesign.embed && zvFontsEmbedded;
  t.autoSize = "left";
  if (style.backenable) {
    t.background = true;
    t.backgroundColor = style.backcolor;
  }
  t.setNewTextFormat(zvFormat(style));
  zvSetHtml(t, html);
  zvTextFilters(t, style);
  return t;
}

// Sets a field's player HTML. A tag inside a word ("ph<a ...>ot</a>osynthesis") is no place to break a line,
// yet the emulator breaks there when the word reaches the field's edge; such texts get their line breaks at
// spaces from here, for the field's width as it is now.
function zvSetHtml(t, html) {
  t.zvHtml = html;
  t.htmlText = html;
  if (t.wordWrap && zvSplitsWord(html)) t.htmlText = zvWrapAtSpaces(t, html);
}

// Whether a tag other than a line break stands between two letters of a word.
function zvSplitsWord(html) {
  var i = html.indexOf("<");
  while (i >= 0) {
    var close = html.indexOf(">", i);
    if (close < 0) return false;
    var before = i == 0 ? " " : html.charAt(i - 1);
    var j = i;
    while (j >= 0 && html.charAt(j) == "<") {
      var end = html.indexOf(">", j);
      if (end < 0 || html.substring(j, end + 1) == "<br>") j = -1;
      else j = end + 1;
    }
    if (j > 0 && j < html.length && before != " " && before != ">" && html.charAt(j) != " ") return true;
    i = html.indexOf("<", close);
  }
  return false;
}

// The HTML with a "<br>" at the last space before each line would pass the field's width, measured in a field
// of the same format; each line is measured with the tags open at its start.
function zvWrapAtSpaces(t, html) {
  var probe = _root.createTextField("zvwrapprobe", 1048000, 0, -2000, 10, 10);
  probe.html = true;
  probe.multiline = true;
  probe.wordWrap = false;
  probe.autoSize = "left";
  probe.embedFonts = t.embedFonts;
  probe.setNewTextFormat(t.getNewTextFormat());
  var room = t._width - 5;
  // Words: split at spaces and line breaks outside tags; a word after a line break starts a line.
  var words = [];
  var word = "";
  var hard = false;
  for (var i = 0; i < html.length; i++) {
    var c = html.charAt(i);
    if (c == "<") {
      var close = html.indexOf(">", i);
      var tag = close < 0 ? html.substr(i) : html.substring(i, close + 1);
      i += tag.length - 1;
      if (tag == "<br>") {
        words.push({text: word, hard: hard});
        word = "";
        hard = true;
      } else {
        word += tag;
      }
    } else if (c == " ") {
      words.push({text: word, hard: hard});
      word = "";
      hard = false;
    } else {
      word += c;
    }
  }
  words.push({text: word, hard: hard});
  var out = "";
  var line = "";
  var started = false;
  var open = [];
  var prefix = "";
  for (var n = 0; n < words.length; n++) {
    var w = words[n];
    if (w.hard) {
      out += line + "<br>";
      line = "";
      started = false;
      prefix = open.join("");
    }
    var candidate = started ? line + " " + w.text : w.text;
    probe.htmlText = prefix + candidate;
    if (started && probe.textWidth > room) {
      out += line + "<br>";
      line = w.text;
      prefix = open.join("");
    } else {
      line = candidate;
    }
    started = true;
    // The tags the word opens and closes.
    var k = w.text.indexOf("<");
    while (k >= 0) {
      var e = w.text.indexOf(">", k);
      if (e < 0) break;
      var t2 = w.text.substring(k, e + 1);
      if (t2.charAt(1) == "/") open.pop();
      else open.push(t2);
      k = w.text.indexOf("<", e);
    }
  }
  probe.removeTextField();
  return out + line;
}

// A text taller than its room is cut to that height and scrolls, by the mouse wheel over it and by two arrow
// buttons at its right (the text leaves them room: it is made 24 pixels narrower than its panel).
function zvScrollText(parent, t, h) {
  if (t._height <= h) return;
  zvCutText(t, h);
  zvScrollArrows(parent, t);
}

// Texts cut to their room on the page shown, which the wheel scrolls; zvClearPage empties the list.
var zvWheelTexts = [];

// Cut to whole lines, at least `least` of them, so that no line shows half.
function zvCutText(t, h, least) {
  var count = t.bottomScroll - t.scroll + 1;
  var line = t.textHeight / Math.max(1, count);
  var lines = Math.max(least == undefined ? 1 : least, Math.floor((h - 4) / Math.max(1, line)));
  t.autoSize = "none";
  t._height = Math.min(t._height, lines * line + 4);
  // The average above is not the field's own line pitch, and the field counts a line it shows in part as
  // shown: the height comes down until the line after the last whole one no longer shows at all.
  var shown = count - t.maxscroll + 1;
  for (var i = 0; i < 40 && t._height > line; i++) {
    t._height = t._height - 1;
    if (count - t.maxscroll + 1 < shown) break;
  }
  zvWheelTexts.push(t);
}

function zvScrollBy(t, by) {
  t.scroll = Math.max(1, Math.min(t.maxscroll, t.scroll + by));
  trace("zvplayer:scroll " + t._name + " " + t.scroll + " " + t.maxscroll);
}

function zvScrollArrows(parent, t) {
  var arrow = function(name, y, by) {
    var b = parent.createEmptyMovieClip(name, parent.getNextHighestDepth());
    b._x = t._x + t._width + 4;
    b._y = y;
    b.lineStyle(1, 0x404040, 100);
    b.beginFill(0xF0F0F0, 100);
    zvShape(b, 0, 0, 18, 18, 3);
    b.endFill();
    b.lineStyle(0, 0x404040, 0);
    b.beginFill(0x404040, 100);
    b.moveTo(4, by > 0 ? 6 : 12);
    b.lineTo(14, by > 0 ? 6 : 12);
    b.lineTo(9, by > 0 ? 13 : 5);
    b.lineTo(4, by > 0 ? 6 : 12);
    b.endFill();
    b.onRelease = function() { zvScrollBy(t, by); };
    zvReport("button:" + name, b, 18, 18);
  };
  arrow("scrollup", t._y, -3);
  arrow("scrolldown", t._y + t._height - 18, 3);
}

// The wheel turned over a cut text scrolls it three lines a notch. Text fields that are not selectable get no
// wheel events of their own, so one listener on the mouse finds the text under the pointer.
var zvWheel = {};
zvWheel.onMouseWheel = function(delta) {
  var x = _root._xmouse;
  var y = _root._ymouse;
  for (var i = 0; i < zvWheelTexts.length; i++) {
    var t = zvWheelTexts[i];
    var a = zvStagePoint(t, 0, 0);
    var b = zvStagePoint(t, t._width, t._height);
    if (x >= a.x && y >= a.y && x <= b.x && y <= b.y) {
      zvScrollBy(t, delta > 0 ? -3 : 3);
      return;
    }
  }
};
Mouse.addListener(zvWheel);

// The arrow keys scroll the page's cut text a line at a time, Page Up and Page Down by what it shows less one
// line, as the wheel and the arrow buttons do.
var zvScrollKeys = {};
zvScrollKeys.onKeyDown = function() {
  if (zvWheelTexts.length == 0) return;
  var t = zvWheelTexts[0];
  var code = Key.getCode();
  var page = Math.max(1, t.bottomScroll - t.scroll);
  if (code == Key.UP) zvScrollBy(t, -1);
  else if (code == Key.DOWN) zvScrollBy(t, 1);
  else if (code == Key.PGUP) zvScrollBy(t, -page);
  else if (code == Key.PGDN) zvScrollBy(t, page);
};
Key.addListener(zvScrollKeys);

// A one-line input field.
function zvInput(parent, name, x, y, w, style, password) {
  parent.createTextField(name, parent.getNextHighestDepth(), x, y, w, style.size + 10);
  var t = parent[name];
  t.type = "input";
  t.border = true;
  t.borderColor = 0x808080;
  t.background = true;
  t.backgroundColor = 0xFFFFFF;
  t.embedFonts = zvDesign.embed && zvFontsEmbedded;
  t.password = password;
  t.setNewTextFormat(zvFormat({size: style.size, color: 0, bold: false, italic: false}));
  t.text = "";
  return t;
}

// Where a clip's point (x, y) lies on the stage.
function zvStagePoint(mc, x, y) {
  var p = {x: x, y: y};
  // A text field has no localToGlobal of its own: its parent's, from the field's position.
  if (typeof mc.localToGlobal != "function") {
    p.x += mc._x;
    p.y += mc._y;
    mc = mc._parent;
  }
  mc.localToGlobal(p);
  return p;
}

// The elements of the page the design preview can name, in the order drawn (the last drawn lies on top).
var zvElements = [];

function zvMark(mc, name) {
  mc.zvElement = name;
  zvElements.push(mc);
}

// Interactive elements report where they are, so a page can be driven from outside (tests, help tools):
// noted while a page is built, told once its layout is final.
var zvReports = [];

function zvReport(name, mc, w, h) { zvReports.push({name: name, mc: mc, w: w, h: h}); }

// Where a clip or text field lies from top to bottom on the stage, for those who check a page's layout.
function zvTraceBox(name, mc) {
  var top, bottom;
  if (typeof mc.getBounds == "function") {
    // A clip's drawing need not start at its origin.
    var b = mc.getBounds(_root);
    top = b.yMin;
    bottom = b.yMax;
  } else {
    top = zvStagePoint(mc, 0, 0).y;
    bottom = zvStagePoint(mc, 0, mc._height).y;
  }
  trace("zvplayer:box " + name + " " + Math.round(top) + " " + Math.round(bottom));
}

function zvFlushReports() {
  for (var i = 0; i < zvReports.length; i++) {
    var r = zvReports[i];
    var p = zvStagePoint(r.mc, r.w / 2, r.h / 2);
    trace("zvplayer:at " + r.name + " " + Math.round(p.x) + " " + Math.round(p.y));
  }
  zvReports = [];
}

// A button in one of the two button styles; onClick runs on release.
function zvButton(parent, name, label, x, y, rec, onClick) {
  var mc = parent.createEmptyMovieClip(name, parent.getNextHighestDepth());
  mc._x = x;
  mc._y = y;
  var face = mc.createEmptyMovieClip("face", 0);
  var t = zvLabel(mc, "label", 0, 0, 400, {size: rec.size, color: rec.color, bold: rec.bold, italic: false},
                  zvEscape(label));
  t.wordWrap = false;
  var w = Math.max(70, Math.ceil(t.textWidth) + 24);
  var h = Math.ceil(t.textHeight) + 12;
  t._x = (w - t._width) / 2;
  t._y = (h - t._height) / 2;
  var paint = function(over) {
    face.clear();
    face.lineStyle(1, rec.border1, 100);
    zvGradient(face, over ? rec.fill3 : rec.fill1, over ? rec.fill4 : rec.fill2, 0, 0, w, h, 90, 100);
    zvShape(face, 0, 0, w, h, 5);
    face.endFill();
    face.lineStyle(1, rec.border2, 60);
    face.moveTo(2, h - 2);
    face.lineTo(2, 2);
    face.lineTo(w - 2, 2);
  };
  paint(false);
  mc.width = w;
  mc.height = h;
  mc.onRollOver = function() { paint(true); };
  mc.onRollOut = function() { paint(false); };
  mc.onReleaseOutside = mc.onRollOut;
  mc.onRelease = function() {
    if (zvDesignMode()) {
      zvElementClicked("buttons");
      return;
    }
    paint(false);
    zvEffect("click");
    onClick();
  };
  zvMark(mc, "Button");
  zvReport("button:" + name, mc, w, h);
  return mc;
}

function zvShuffle(list) {
  for (var i = list.length - 1; i > 0; i--) {
    var j = Math.floor(Math.random() * (i + 1));
    var t = list[i];
    list[i] = list[j];
    list[j] = t;
  }
  return list;
}

function zvTwoDigits(n) { return n < 10 ? "0" + n : String(n); }

function zvClock(seconds) {
  seconds = Math.max(0, Math.ceil(seconds));
  var h = Math.floor(seconds / 3600);
  var m = Math.floor(seconds / 60) % 60;
  var s = seconds % 60;
  return (h > 0 ? h + ":" + zvTwoDigits(m) : String(m)) + ":" + zvTwoDigits(s);
}

// One of the player's sound effects ("click", "correct", "wrong") when the design wants them.
function zvEffect(name) {
  if (!zvDesign.soundeffects || zvDesignMode()) return;
  var s = new Sound(_root);
  s.attachSound("zvsound_" + name);
  s.start();
}

// A sound of the quiz folder, streamed; returns the Sound. The design's "audio" option shows the question's
// audio button; it does not silence the sounds the author recorded.
function zvPlaySound(file) {
  trace("zvplayer:sound " + file);
  var s = new Sound(zvpage);
  s.loadSound(file, true);
  return s;
}
