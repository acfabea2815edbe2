// The quiz player: the course of a quiz. It loads "data.swf" beside the movie, waits for the quiz XML in
// that movie's variable varXML, then shows the introduction, the login, the questions one at a time or all
// for one submission, and the finish. The hosts of the previews talk to it through the external interface:
// zvSetVariable / zvGetVariable, customize() after a new design, getcurrentobject(x, y).

stop();
loadMovieNum("data.swf", 1);

var zvDesign = zvReadDesign(null);
var zvLanguage = null;
var zvFontsEmbedded = false;
var zvGeneral = null;
var zvQuestions = [];
var zvIndex = 0;
var zvPage = "";
var zvW = typeof pjw == "number" ? pjw : 640;
var zvH = typeof pjh == "number" ? pjh : 480;
var zvQuizEnd = 0;
var zvQuestionEnd = 0;
var zvUser = "";
var zvCustom = "";
var zvTicker = 0;
var zvFinished = false;
var zvSendState = "";  // the final result: "sending", "sent" or "failed"
var zvFinalXml = "";
var zvEntered = null;
var zvMediaStream = null;
var zvDesignFromHost = false;
var zvMoving = 0;  // animations running on the page
var zvQuestionSound = null;

// ---- host interface

function zvDesignMode() { return previewoneq != undefined; }
function zvPreview() { return varw != undefined || previewoneq != undefined; }

// In the design preview a click on an element names it to the host instead of acting.
function zvElementClicked(code) { fscommand(code, ""); }

function customize() {
  var xml = new XML();
  xml.ignoreWhite = true;
  xml.parseXML(String(_root.nodedesign));
  var node = xml.firstChild;
  if (node != null && zvChild(node, "design") != null) node = zvChild(node, "design");
  if (node == null) return false;
  zvDesign = zvReadDesign(node);
  zvDesignFromHost = true;
  zvSetupInfo();
  zvRefresh();
  return true;
}

// The name of the element under the stage point (x, y), also left in the root variable currentobject.
function getcurrentobject(x, y) {
  var found = "Background";
  for (var i = zvElements.length - 1; i >= 0; i--) {
    var mc = zvElements[i];
    // Text fields have no shape to test: their bounds count.
    var hit = typeof mc.hitTest == "function" ? mc.hitTest(x, y, true) : zvInside(mc, x, y);
    if (hit) {
      found = mc.zvElement;
      break;
    }
  }
  _root.currentobject = found;
  return found;
}

if (flash.external.ExternalInterface.available) {
  var ei = flash.external.ExternalInterface;
  ei.addCallback("zvSetVariable", null, function(n, v) { _root[n] = v; });
  ei.addCallback("zvGetVariable", null, function(n) { return _root[n]; });
  ei.addCallback("customize", null, customize);
  ei.addCallback("getcurrentobject", null, getcurrentobject);
}

function zvInside(field, x, y) {
  var p = zvStagePoint(field, 0, 0);
  return x >= p.x && y >= p.y && x <= p.x + field._width && y <= p.y + field._height;
}

// ---- the stage

function zvClearPage(kind) {
  zvPage = kind;
  if (zvTicker != 0) {
    clearInterval(zvTicker);
    zvTicker = 0;
  }
  if (zvMediaStream != null) {
    zvMediaStream.close();
    zvMediaStream = null;
  }
  _root.createEmptyMovieClip("zvpage", 100);
  zvMoving = 0;
  zvElements = [];
  zvReports = [];
  zvWheelTexts = [];
  var d = zvDesign;
  var bg = zvpage.createEmptyMovieClip("background", 0);
  bg.beginFill(d.pagecolor, 100);
  zvShape(bg, 0, 0, zvW, zvH, 0);
  bg.endFill();
  var frame = bg.createEmptyMovieClip("frame", 1);
  var inset = d.player.enableborder ? Math.ceil(d.player.borderwidth / 2) : 0;
  zvDrawFill(frame, d.player, inset, inset, zvW - 2 * inset - (d.player.dropshadow ? 4 : 0),
             zvH - 2 * inset - (d.player.dropshadow ? 4 : 0), d.player.roundedcorners ? 14 : 0);
  if (d.player.dropshadow) frame.filters = [new flash.filters.DropShadowFilter(4, 45, 0, 0.4, 6, 6, 1, 2)];
  zvMark(bg, "Background");
  bg.onRelease = function() { if (zvDesignMode()) zvElementClicked("player"); };
  bg.useHandCursor = false;
  var top = 14;
  if (d.title && zvGeneral != null) {
    var title = zvLabel(zvpage, "title", 20, 10, zvW - 40, d.fonts.title, zvEscape(zvText(@node(Title))));
    top = Math.max(top, title._y + title._height + 4);
    var hit = zvpage.createEmptyMovieClip("titlehit", zvpage.getNextHighestDepth());
    hit.beginFill(0, 0);
    zvShape(hit, 20, 10, zvW - 40, title._height, 0);
    hit.endFill();
    zvMark(hit, "Title");
    hit.useHandCursor = false;
    hit.onRelease = function() { if (zvDesignMode()) zvElementClicked("title"); };
  }
  zvpage.top = top;
  var body = zvpage.createEmptyMovieClip("body", zvpage.getNextHighestDepth());
  trace("zvplayer:page " + kind);
  return body;
}

// The question panel of the design ("slide") behind the area of a page.
function zvSlide(mc, x, y, w, h) {
  var s = zvDesign.slide;
  var panel = mc.createEmptyMovieClip("slide", mc.getNextHighestDepth());
  zvDrawFill(panel, s, x, y, w, h, zvDesign.player.roundedcorners ? 10 : 0);
  if (s.type == 1) {
    panel.lineStyle(s.linewidth, s.linecolor, 100);
    panel.moveTo(x, y);
    panel.lineTo(x + w, y);
    panel.moveTo(x, y + h);
    panel.lineTo(x + w, y + h);
  } else if (s.type == 2) {
    panel.lineStyle(s.linewidth, s.linecolor, 100);
    zvShape(panel, x, y, w, h, 0);
  }
  if (s.dropshadow) panel.filters = [new flash.filters.DropShadowFilter(3, 45, 0, 0.4, 4, 4, 1, 2)];
  zvMark(panel, "Slide");
  return panel;
}

function zvNavBar(body) {
  var bar = body.createEmptyMovieClip("nav", body.getNextHighestDepth());
  bar._y = zvH - 44;
  bar.next = 20;
  return bar;
}

function zvNavButton(bar, name, label, onClick) {
  var b = zvButton(bar, name, label, bar.next, 0, zvDesign.navbutton, onClick);
  bar.next += b.width + 10;
  return b;
}

// Redraws the page shown (after a new design).
function zvRefresh() {
  if (zvPage == "intro") zvShowIntro();
  else if (zvPage == "login") zvShowLogin("");
  else if (zvPage == "question") zvShowQuestion(zvIndex, "");
  else if (zvPage == "finish") zvShowFinish();
  else if (zvPage == "review") zvShowReview();
}

// A page with one message, for the domain lock and the expiry.
function zvShowMessage(text) {
  var body = zvClearPage("message");
  trace("zvplayer:message " + text);
  zvLabel(body, "message", 40, zvpage.top + 40, zvW - 80, zvDesign.fonts.message, zvEscape(text));
}

// ---- the info badge

// The badge the movie build places as "zvinfo" shows the author's e-mail and web addresses when clicked; the
// design decides whether it shows at all.
function zvSetupInfo() {
  var badge = _root.zvinfo;
  if (badge == undefined) return;
  badge._visible = zvDesign.info;
  badge.onRelease = function() {
    if (zvDesignMode()) {
      zvElementClicked("info");
      return;
    }
    zvShowInfo();
  };
}

function zvShowInfo() {
  var box = _root.createEmptyMovieClip("zvinfobox", 60003);
  var w = 260;
  var html = "<b>" + zvEscape(zvCaption("info", "title", "Info")) + "</b>";
  if (zvDesign.infoemail != "") {
    html += "<br>" + zvEscape(zvCaption("info", "email", "E-mail")) + ": <a href=\"mailto:" + zvEscape(zvDesign.infoemail) +
            "\">" + zvEscape(zvDesign.infoemail) + "</a>";
  }
  if (zvDesign.infoweb != "") {
    html += "<br>" + zvEscape(zvCaption("info", "web", "Web site")) + ": <a href=\"" + zvEscape(zvDesign.infoweb) +
            "\" target=\"_blank\">" + zvEscape(zvDesign.infoweb) + "</a>";
  }
  var t = zvLabel(box, "text", 10, 8, w - 40, zvDesign.fonts.questioninfo, html);
  t.selectable = true;
  var h = t._height + 16;
  box.lineStyle(1, 0x404040, 100);
  box.beginFill(0xFFFFFF, 95);
  zvShape(box, 0, 0, w, h, 6);
  box.endFill();
  box._x = zvW - w - 10;
  box._y = 34;
  var close = box.createEmptyMovieClip("close", box.getNextHighestDepth());
  close.lineStyle(2, 0x404040, 100);
  close.beginFill(0xFFFFFF, 100);
  zvShape(close, 0, 0, 14, 14, 3);
  close.endFill();
  close.moveTo(4, 4);
  close.lineTo(10, 10);
  close.moveTo(10, 4);
  close.lineTo(4, 10);
  close._x = w - 20;
  close._y = 6;
  close.onRelease = function() { box.removeMovieClip(); };
  zvReport("button:closeinfo", close, 14, 14);
  zvFlushReports();
  trace("zvplayer:info " + zvDesign.infoemail + " " + zvDesign.infoweb);
}

// ---- start

function zvStartQuiz(text) {
  var xml = new XML();
  xml.ignoreWhite = true;
  xml.parseXML(text);
  var quiz = zvChild(xml, "quiz");
  // Unreadable XML, or a quiz without its settings or its categories, is not a quiz to take.
  if (xml.status != 0 || quiz == null || zvChild(quiz, "general") == null || zvChild(quiz, "categories") == null) {
    trace("zvplayer:damaged " + xml.status);
    zvShowMessage("The quiz data cannot be read.");
    return;
  }
  zvGeneral = zvChild(quiz, "general");
  zvLanguage = zvChild(zvGeneral, "language");
  var design = zvChild(zvGeneral, "design");
  // A design the host sent before the data arrived is newer than the one in the data.
  if (design != null && !zvDesignFromHost) zvDesign = zvReadDesign(design);
  zvFontsEmbedded = zvDesign.embed;
  zvSetupInfo();
  var size = @node(Width|Height);
  zvW = zvNum(size, @attr(Width), zvW);
  zvH = zvNum(size, @attr(Height), zvH);
  zvQuestions = zvDrawQuestions(zvChild(quiz, "categories"));
  trace("zvplayer:ready " + zvQuestions.length);
  if (!zvPreview() && zvRefused()) return;
  var time = @node(TimeLimited|TimeHours|TimeMinutes|TimeSeconds|ShowTime);
  zvQuizSeconds = zvFlag(time, @attr(TimeLimited), false) ?
      zvNum(time, @attr(TimeHours), 0) * 3600 + zvNum(time, @attr(TimeMinutes), 0) * 60 + zvNum(time, @attr(TimeSeconds), 0) : 0;
  zvQuizShowTime = zvFlag(time, @attr(ShowTime), true);
  zvAfterStart("start");
}

// The domain lock and the expiry date; true when the quiz may not be taken here or now.
function zvRefused() {
  var lock = @node(DomainLock|Domain|DomainAction|DomainText|DomainUrl);
  if (zvFlag(lock, @attr(DomainLock), false)) {
    var domain = String(zvAttr(lock, @attr(Domain), "")).toLowerCase();
    var host = String(_root._url).toLowerCase();
    var slashes = host.indexOf("//");
    if (slashes >= 0) host = host.substr(slashes + 2);
    host = host.split("/")[0].split(":")[0];
    var ok = domain == "" || host == domain || host.substr(host.length - domain.length - 1) == "." + domain;
    if (!ok) return zvRefuse(lock);
  }
  var exp = @node(Expires|ExpirationDate|ExpirationAction|ExpirationText|ExpirationUrl);
  if (zvFlag(exp, @attr(Expires), false)) {
    var last = new Date(zvNum(exp, "yy", 2000), zvNum(exp, "mm", 1) - 1, zvNum(exp, "dd", 1), 23, 59, 59);
    if (new Date().getTime() > last.getTime()) return zvRefuse(exp);
  }
  return false;
}

function zvRefuse(node) {
  trace("zvplayer:refused " + node.nodeName);
  if (zvNum(node, @attr(DomainAction|ExpirationAction), 0) == 1 && zvAttr(node, @attr(DomainUrl|ExpirationUrl), "") != "") getURL(zvAttr(node, @attr(DomainUrl|ExpirationUrl), ""), "_self");
  else zvShowMessage(zvAttr(node, @attr(DomainText|ExpirationText), ""));
  return true;
}

// The steps before the questions: introduction, then login.
function zvAfterStart(step) {
  var intro = @node(ShowIntroduction);
  if (step == "start" && intro != null && zvFlag(intro, @attr(ShowIntroduction), false)) {
    zvShowIntro();
    return;
  }
  var login = @node(AskUserId|AskPassword|AskCustomField|CustomFieldRequired|PasswordMethod|PasswordValue|PasswordUrl|PasswordGetMethod);
  if (step != "login" && login != null &&
      (zvFlag(login, @attr(AskUserId), false) || zvFlag(login, @attr(AskPassword), false) || zvFlag(login, @attr(AskCustomField), false))) {
    zvShowLogin("");
    return;
  }
  zvBeginQuestions();
}

function zvShowIntro() {
  var intro = @node(IntroductionText);
  var body = zvClearPage("intro");
  var top = zvpage.top + 10;
  zvSlide(body, 20, top, zvW - 40, zvH - top - 56);
  var y = top + 12;
  if (zvAttr(intro, "img", "n") == "y") {
    var pic = body.createEmptyMovieClip("picture", body.getNextHighestDepth());
    pic._x = 32;
    pic._y = y;
    pic.loadMovie("quiz.jpg");
  }
  var t = zvLabel(body, "intro", zvAttr(intro, "img", "n") == "y" ? 260 : 32, y,
                  zvW - (zvAttr(intro, "img", "n") == "y" ? 292 : 64), zvDesign.fonts.introduction,
                  zvPlayerHtml(zvText(intro)));
  zvMark(t, "Introduction");
  var hit = body.createEmptyMovieClip("introhit", body.getNextHighestDepth());
  hit.beginFill(0, 0);
  zvShape(hit, t._x, t._y, t._width, t._height, 0);
  hit.endFill();
  zvMark(hit, "Introduction");
  hit.useHandCursor = false;
  hit.onRelease = function() { if (zvDesignMode()) zvElementClicked("intro"); };
  if (zvAttr(intro, "audio", "n") == "y") zvPlaySound("quiz.mp3");
  var bar = zvNavBar(body);
  zvNavButton(bar, "start", zvCaption("buttons", "start", "Start"), function() { zvAfterStart("intro"); });
  zvFlushReports();
}

// ---- login

function zvShowLogin(message) {
  var login = @node(AskUserId|AskPassword|AskCustomField|CustomFieldRequired|PasswordMethod|PasswordValue|PasswordUrl|PasswordGetMethod);
  var body = zvClearPage("login");
  var style = zvDesign.fonts.login;
  var top = zvpage.top + 20;
  zvSlide(body, 20, zvpage.top + 10, zvW - 40, zvH - zvpage.top - 66);
  var fields = {};
  var row = function(name, caption, password) {
    zvLabel(body, name + "label", 40, top + 4, 160, style, zvEscape(caption));
    fields[name] = zvInput(body, name, 210, top, Math.min(260, zvW - 250), style, password);
    zvReport("field:" + name, fields[name], 20, fields[name]._height);
    top += style.size + 24;
  };
  // The quiz's user accounts are checked by user id and password together, so with them the user id is asked
  // whatever the user-id flag says (the properties window greys that flag out for them).
  if (zvFlag(login, @attr(AskUserId), false) || zvAccountsLogin(login)) {
    row("userid", zvCaption("login", "loginlabel", "User ID"), false);
  }
  if (zvFlag(login, @attr(AskPassword), false)) row("password", zvCaption("login", "passwordlabel", "Password"), true);
  if (zvFlag(login, @attr(AskCustomField), false)) row("custom", zvCaption("login", "customfieldlabel", "Custom Field"), false);
  if (message != "") {
    trace("zvplayer:message " + message);
    zvLabel(body, "message", 40, top + 6, zvW - 80, zvDesign.fonts.message, zvEscape(message));
  }
  var bar = zvNavBar(body);
  var send = function() {
    var user = fields.userid == undefined ? "" : zvTrim(fields.userid.text);
    var password = fields.password == undefined ? "" : fields.password.text;
    var custom = fields.custom == undefined ? "" : zvTrim(fields.custom.text);
    if ((fields.userid != undefined && user == "") || (fields.password != undefined && password == "") ||
        (fields.custom != undefined && zvFlag(login, @attr(CustomFieldRequired), false) && custom == "")) {
      zvShowLogin(zvCaption("login", "required", "Please fill in all the fields."));
      return;
    }
    zvCheckLogin(login, user, password, function(ok) {
      trace("zvplayer:login " + (ok ? "accepted" : "refused"));
      if (!ok) {
        zvShowLogin(zvCaption("login", "invalid", "Invalid user ID or password."));
        return;
      }
      zvUser = user;
      zvCustom = custom;
      zvAfterStart("login");
    });
  };
  zvNavButton(bar, "login", zvCaption("login", "button", "Login"), send);
  // Enter in the page's fields sends it as the Login button does (nothing else on the page takes keys).
  zvLoginKeys.send = send;
  zvFlushReports();
}

// Enter on the login page; every other page leaves it alone.
var zvLoginKeys = {send: null};
zvLoginKeys.onKeyDown = function() {
  if (Key.getCode() == Key.ENTER && zvPage == "login" && zvLoginKeys.send != null) zvLoginKeys.send();
};
Key.addListener(zvLoginKeys);

function zvAccountsLogin(login) {
  return zvFlag(login, @attr(AskPassword), false) && zvNum(login, @attr(PasswordMethod), 0) == 1;
}

// Method 0: the pre-set password; 1: the quiz's accounts; 2: the server's login script.
function zvCheckLogin(login, user, password, done) {
  if (!zvFlag(login, @attr(AskPassword), false)) {
    done(true);
    return;
  }
  var method = zvNum(login, @attr(PasswordMethod), 0);
  if (method == 0) {
    done(password == zvAttr(login, @attr(PasswordValue), ""));
  } else if (method == 1) {
    var users = zvChildren(login, "user");
    for (var i = 0; i < users.length; i++) {
      if (zvAttr(users[i], "userid", "") == user && zvAttr(users[i], "password", "") == password) {
        done(true);
        return;
      }
    }
    done(false);
  } else {
    var send = new LoadVars();
    send.userid = user;
    send.password = password;
    send.quizid = zvText(@node(QuizId));
    var answer = new LoadVars();
    answer.onLoad = function(success) { done(success && answer.status == "ok"); };
    send.sendAndLoad(zvAttr(login, @attr(PasswordUrl), "login.php"), answer, zvNum(login, @attr(PasswordGetMethod), 0) == 1 ? "GET" : "POST");
  }
}

// ---- questions

function zvBeginQuestions() {
  zvBeginAttempt();
  if (zvQuestions.length == 0) {
    zvShowFinish();
    return;
  }
  if (zvQuizSeconds > 0) {
    zvQuizEnd = getTimer() + zvQuizSeconds * 1000;
    trace("zvplayer:quiz time limit " + zvQuizSeconds);
  }
  zvShowQuestion(0, "");
}

function zvOneAtATime() {
  var submit = @node(SubmitOneAtATime);
  return submit == null || zvText(submit) != "0";
}

// Finishing without answering everything is a choice of the all-at-once navigation only (the properties window
// offers it with that navigation alone); the break belongs to one question at a time.
function zvMayFinishEarly() {
  return !zvOneAtATime() && zvFlag(@node(AllowFinishWithoutAnswering), @attr(AllowFinishWithoutAnswering), false);
}
function zvMayBreak() { return zvFlag(@node(AllowBreak), @attr(AllowBreak), false); }

function zvNumbering(n) {
  var total = zvQuestions.length;
  var word = zvCaption("question", "question", "Question");
  var of = zvCaption("question", "of", "of");
  var style = zvDesign.numberingstyle;
  if (style == 0) return String(n);
  if (style == 1) return word + " " + n;
  if (style == 2) return n + " " + of + " " + total;
  return word + " " + n + " " + of + " " + total;
}

function zvScore() {
  var points = 0;
  for (var i = 0; i < zvQuestions.length; i++) {
    if (zvQuestions[i].result != null) points += zvQuestions[i].result.points;
  }
  return points;
}

function zvShowQuestion(index, message) {
  zvIndex = index;
  var q = zvQuestions[index];
  var d = zvDesign;
  var body = zvClearPage("question");
  var top = zvpage.top;
  var left = 20;
  if (d.toc && zvQuestions.length > 1) left = zvShowToc(body, top) + 10;
  var width = zvW - left - 20;
  var info = "";
  if (d.numbering) info = zvNumbering(index + 1);
  if (d.points) {
    var max = zvMaxPoints(q);
    info += (info == "" ? "" : "   ") + max + " " +
            (max == 1 ? zvCaption("question", "point", "point") : zvCaption("question", "points", "points"));
  }
  if (d.score && zvOneAtATime()) info += (info == "" ? "" : "   ") + zvCaption("question", "score", "Score") + ": " + zvScore();
  zvLabel(body, "info", left, top, width - 140, d.fonts.questioninfo, zvEscape(info));
  var timer = zvLabel(body, "timer", zvW - 160, top, 140, d.fonts.timerquiz, "");
  top += 24;
  zvSlide(body, left, top, width, zvH - top - 56);
  var panel = body.createEmptyMovieClip("question", body.getNextHighestDepth());
  zvMark(panel, "Question");
  var y = top + 10;
  var inner = width - 24;
  if (q.scenario != "") {
    var sc = zvLabel(panel, "scenario", left + 12, y, inner, d.fonts.scenario, zvPlayerHtml(q.scenario));
    zvDrawPanel(panel, d.scenarioback, left + 8, y - 4, inner + 8, sc._height + 8);
    y += sc._height + 12;
  }
  var qt = zvLabel(panel, "text", left + 12, y, inner, d.fonts.question, zvPlayerHtml(q.html));
  var textTop = y;
  // What lies below the text moves up when a long text is cut to scroll.
  var below = [];
  y += qt._height + 6;
  var hint = zvTypeHints[q.type];
  if (hint != undefined) {
    var h = zvLabel(panel, "hint", left + 12, y, inner, d.fonts.questioninfo, zvEscape(zvCaption("question_hints", hint, "")));
    below.push(h);
    y += h._height + 4;
  }
  var answersTop = y + 4;
  var answerWidth = inner;
  // A click map's picture is the question itself, not media beside it.
  if (q.media >= 0 && q.type != "cz") {
    answerWidth = zvShowMedia(q, panel, left + 12, answersTop, inner);
    below.push(q.medianewwindow ? panel.medialink : panel.media);
  }
  var answers = panel.createEmptyMovieClip("answers", panel.getNextHighestDepth());
  zvMark(answers, "Answers");
  below.push(answers);
  var used = zvShowAnswers(q, answers, left + 12, answersTop + 6, answerWidth);
  zvDrawPanel(answers, d.answerback, left + 8, answersTop, answerWidth + 8, used + 12);
  y = answersTop + used + 18;
  var feedback = "";
  if (q.result != null && zvOneAtATime()) feedback = q.result.feedback;
  if (message != "") feedback = message;
  if (feedback != "") {
    trace("zvplayer:feedback " + zvPlainText(feedback));
    var fb = zvLabel(panel, "feedback", left + 12, y, inner, d.fonts.message, zvPlayerHtml(feedback));
    below.push(fb);
    y += fb._height + 4;
  }
  if (q.locked && q.review != "" && zvOneAtATime()) {
    var rv = zvLabel(panel, "review", left + 12, y, inner, d.fonts.review, zvPlayerHtml(q.review));
    below.push(rv);
    y += rv._height + 4;
    if (q.reviewaudio && zvEntered == q && message == "" && q.reviewplayed != true) {
      q.reviewplayed = true;
      zvPlaySound(q.id + "r.mp3");
    }
  }
  // The break's check box stands inside the panel, above its bottom border, and the question gives it room.
  var bottom = zvH - 80;
  if (zvMayBreak() && zvOneAtATime() && !q.locked) {
    var check = body.createEmptyMovieClip("takebreak", body.getNextHighestDepth());
    check._x = zvW - 300;
    var paint = function() {
      var g = zvGlyph(check, "cb", q.takebreak == true, 14);
      g._y = 2;
    };
    var label = zvLabel(check, "text", 20, 0, 250, d.fonts.takecheck, zvEscape(zvCaption("break", "checkbox", "")));
    check._y = zvH - 62 - Math.max(18, label._height);
    bottom = Math.min(bottom, check._y - 4);
    paint();
    check.onRelease = function() {
      q.takebreak = q.takebreak != true;
      paint();
    };
    zvReport("check:takebreak", check, 14, 14);
  }
  zvFit(panel, qt, below, left, top, y, bottom);
  zvDrawPanel(panel, d.questionback, left + 8, textTop - 4, inner + 8, qt._height + 8);
  // The question text as an element of its own for the design preview (text fields take no clicks).
  var qhit = panel.createEmptyMovieClip("questionhit", panel.getNextHighestDepth());
  qhit.beginFill(0, 0);
  zvShape(qhit, left + 8, textTop - 4, inner + 8, qt._height + 8, 0);
  qhit.endFill();
  zvMark(qhit, "Question");
  zvReport("question:" + q.id, qhit, 2 * (left + 8) + inner + 8, 2 * (textTop - 4) + qt._height + 8);
  if (zvDesignMode()) {
    qhit.useHandCursor = false;
    qhit.onRelease = function() { zvElementClicked(q.type); };
  }
  // Its arrows lie over the text's area, above the element that names it.
  if (qt.autoSize == "none" && qt.maxscroll > 1) zvScrollArrows(panel, qt);
  if (!q.locked && q.attempts > 1 && q.tries > 0) {
    zvLabel(body, "attempts", left + 12, zvH - 76, inner, d.fonts.questioninfo,
            zvEscape(zvCaption("question", "attempts", "Attempts left") + ": " + (q.attempts - q.tries)));
  }
  var bar = zvNavBar(body);
  if (index > 0) zvNavButton(bar, "previous", zvCaption("buttons", "previous", "Prev"), function() { zvShowQuestion(zvIndex - 1, ""); });
  if (zvOneAtATime()) {
    if (!q.locked) zvNavButton(bar, "submit", zvCaption("buttons", "submit", "Submit"), function() { zvSubmit(q); });
    else zvNavButton(bar, "next", zvCaption("buttons", "next", "Next"), function() { zvGoOn(q); });
    if (zvMayFinishEarly()) zvNavButton(bar, "finish", zvCaption("buttons", "finish", "Finish"), function() { zvFinish(); });
  } else {
    if (index + 1 < zvQuestions.length) {
      zvNavButton(bar, "next", zvCaption("buttons", "next", "Next"), function() { zvShowQuestion(zvIndex + 1, ""); });
    }
    zvNavButton(bar, "finish", zvCaption("buttons", "finish", "Finish"), function() { zvFinishAll(); });
  }
  // The question's own sound, played again from its start by the audio button at the bar's right end.
  if (d.audio && q.audio) {
    var play = zvButton(bar, "audio", zvCaption("audio", "play", "Play"), 0, 0, d.navbutton, function() {
      if (zvQuestionSound != null) zvQuestionSound.stop();
      zvQuestionSound = zvPlaySound(q.id + ".mp3");
    });
    play._x = zvW - 24 - play.width;
  }
  zvQuestionEnd = q.timelimited && !q.locked && q.seconds > 0 ? getTimer() + q.seconds * 1000 : 0;
  zvTicker = setInterval(function() { zvTick(q, timer); }, 200);
  zvTick(q, timer);
  trace("zvplayer:question " + q.id + " " + q.type);
  if (q.audio && !q.locked) zvQuestionSound = zvPlaySound(q.id + ".mp3");
  zvFlushReports();
  // Only a question coming into view flies in; showing its feedback does not.
  if (zvEntered != q) {
    if (zvEntered != null) zvTransition(panel);
    zvEntered = q;
    zvAnimate(panel, d.animquestion);
    zvAnimate(answers, d.animanswer);
  }
  if (zvMoving == 0) trace("zvplayer:settled");
}

// The slide transition of the design as a new question comes into view: "fade" fades it in; "push",
// "cover" and "uncover" move it in from the side the design names.
function zvTransition(mc) {
  var t = zvDesign.transition;
  var name = String(t.name).toLowerCase();
  if (name == "none" || name == "" || zvDesignMode()) return;
  var frames = [6, 12, 20][Math.min(2, Math.max(0, t.duration))];
  var dx = t.from == 0 ? -zvW : t.from == 1 ? zvW : 0;
  var dy = t.from == 2 ? zvH : t.from == 3 ? -zvH : 0;
  var step = 0;
  var holder = mc._parent.createEmptyMovieClip("transition", mc._parent.getNextHighestDepth());
  zvMoving++;
  holder.onEnterFrame = function() {
    step++;
    var f = Math.max(0, 1 - step / frames);
    if (name == "fade") {
      mc._alpha = 100 * (1 - f);
    } else {
      mc._parent._x = dx * f;
      mc._parent._y = dy * f;
    }
    if (step >= frames) {
      mc._alpha = 100;
      mc._parent._x = 0;
      mc._parent._y = 0;
      this.removeMovieClip();
      zvMoved();
    }
  };
}

// The question's picture (0), video (1) or Flash movie (2) at the right of the answers, or a link that opens
// it in a window of its own; returns the width left for the answers.
function zvShowMedia(q, panel, x, y, inner) {
  var file = q.id + [".jpg", ".flv", ".swf"][q.media];
  if (q.medianewwindow) {
    zvLabel(panel, "medialink", x, y, inner, zvDesign.fonts.questioninfo,
            "<a href=\"" + zvEscape(file) + "\" target=\"_blank\"><u>" + zvEscape(file) + "</u></a>");
    return inner;
  }
  var w = Math.min(q.media == 1 ? q.mediawidth : 320, Math.floor(inner / 2));
  var holder = panel.createEmptyMovieClip("media", panel.getNextHighestDepth());
  holder._x = x + inner - w;
  holder._y = y;
  zvMark(holder, "Media");
  if (q.media != 1) {
    var pic = holder.createEmptyMovieClip("content", 1);
    var loader = new MovieClipLoader();
    // Shown no wider than its column.
    loader.onLoadInit = function(target) {
      if (target._width > w) {
        var scale = w / target._width;
        target._xscale = target._yscale = scale * 100;
      }
    };
    loader.loadClip(file, pic);
    return inner - w - 12;
  }
  var box = holder.attachMovie("zvvideo", "player", 1);
  if (box == undefined) return inner - w - 12;
  var h = Math.round(q.mediaheight * w / Math.max(1, q.mediawidth));
  box.video._width = w;
  box.video._height = h;
  var connection = new NetConnection();
  connection.connect(null);
  var stream = new NetStream(connection);
  box.video.attachVideo(stream);
  box.attachAudio(stream);
  var sound = new Sound(box);
  sound.setVolume(q.mediamute ? 0 : q.mediavolume);
  stream.play(file);
  var playing = q.mediaautoplay;
  if (!playing) stream.pause(true);
  zvMediaStream = stream;
  if (q.mediacontrols) {
    var toggle = function() {
      playing = !playing;
      stream.pause(!playing);
      holder.control.removeMovieClip();
      zvButton(holder, "control", playing ? zvCaption("audio", "stop", "Stop") : zvCaption("audio", "play", "Play"), 0,
               h + 6, zvDesign.navbutton, toggle);
    };
    zvButton(holder, "control", playing ? zvCaption("audio", "stop", "Stop") : zvCaption("audio", "play", "Play"), 0, h + 6,
             zvDesign.navbutton, toggle);
  }
  return inner - w - 12;
}

// A page whose animations have ended says so (for whoever drives the player from outside).
function zvMoved() {
  zvMoving--;
  if (zvMoving == 0) trace("zvplayer:settled");
}

// A question taller than its page is first shown smaller, its top left corner kept in place, but no smaller
// than its text stays readable (12 pixels, or 80% of the design's size when that is larger). What still does
// not fit is taken from the question text, which keeps the room left and scrolls; the rest (hint, media,
// answers, feedback) moves up under it. Only when the rest alone is taller than the page does the question
// shrink further, so that nothing is drawn outside the stage.
function zvFit(panel, text, below, left, top, bottom, limit) {
  if (bottom <= limit || bottom <= top) return;
  var size = zvDesign.fonts.question.size;
  var smallest = Math.min(1, Math.max(0.8, 12 / Math.max(1, size)));
  var scale = (limit - top) / (bottom - top);
  if (scale < smallest) {
    var before = text._height;
    var room = (limit - top) / smallest - (bottom - top - before);
    // Narrower by the arrows' column, which wraps it anew.
    text._width = text._width - 24;
    zvSetHtml(text, text.zvHtml);
    zvCutText(text, room, 3);
    var moved = text._height - before;
    for (var i = 0; i < below.length; i++) {
      if (below[i] != undefined) below[i]._y += moved;
    }
    bottom += moved;
    scale = Math.min(1, (limit - top) / (bottom - top));
  }
  panel._xscale = panel._yscale = scale * 100;
  panel._x = left * (1 - scale);
  panel._y = top * (1 - scale);
}

// Question panel and answers enter from a side when the design asks for it.
function zvAnimate(mc, anim) {
  if (anim.name != "fly in" || zvDesignMode()) return;
  var frames = [6, 12, 20][Math.min(2, Math.max(0, anim.duration))];
  var dx = anim.from == 0 ? -zvW : anim.from == 1 ? zvW : 0;
  var dy = anim.from == 2 ? zvH : anim.from == 3 ? -zvH : 0;
  var step = 0;
  zvMoving++;
  var bx = mc._x;
  var by = mc._y;
  mc._x = bx + dx;
  mc._y = by + dy;
  mc.onEnterFrame = function() {
    step++;
    var f = 1 - step / frames;
    this._x = bx + dx * f * f;
    this._y = by + dy * f * f;
    if (step >= frames) {
      this._x = bx;
      this._y = by;
      delete this.onEnterFrame;
      zvMoved();
    }
  };
}

// The table of contents at the left; returns its right edge.
function zvShowToc(body, top) {
  var d = zvDesign;
  var toc = body.createEmptyMovieClip("toc", body.getNextHighestDepth());
  var w = 110;
  var h = zvH - top - 56;
  if (d.tocback.enable) {
    toc.lineStyle(1, d.tocback.border, 100);
    toc.beginFill(d.tocback.fill, 40);
    zvShape(toc, 14, top, w, h, 6);
    toc.endFill();
    if (d.tocback.shadow) toc.filters = [new flash.filters.DropShadowFilter(2, 45, 0, 0.4, 3, 3, 1, 2)];
  }
  zvMark(toc, "Table of contents");
  var heading = zvLabel(toc, "heading", 20, top + 6, w - 12,
                        {size: d.fonts.tocitem.size, color: d.fonts.tocitem.color, bold: true, italic: false},
                        zvEscape(zvCaption("contents", "title", "Questions")));
  var y = top + 8 + heading._height;
  for (var i = 0; i < zvQuestions.length && y < top + h - 18; i++) {
    var q = zvQuestions[i];
    var text = (i + 1) + ".";
    if (d.tocpoints) text += " (" + zvMaxPoints(q) + ")";
    var style = d.fonts.tocitem;
    if (i == zvIndex) style = {size: style.size, color: style.color, bold: true, italic: style.italic};
    var item = zvLabel(toc, "item" + i, 20, y, w - 30, style, zvEscape(text));
    // With icons, answered questions get a tick, drawn so that no font needs the character.
    if (d.tocicons && q.locked) {
      toc.lineStyle(2, style.color, 100);
      toc.moveTo(w - 4, y + item._height / 2);
      toc.lineTo(w, y + item._height / 2 + 4);
      toc.lineTo(w + 8, y + item._height / 2 - 5);
    }
    var hit = toc.createEmptyMovieClip("hit" + i, toc.getNextHighestDepth());
    hit.beginFill(0, 0);
    zvShape(hit, 20, y, w - 12, item._height, 0);
    hit.endFill();
    hit.index = i;
    zvMark(hit, "Table of contents");
    hit.onRelease = function() {
      if (zvDesignMode()) {
        zvElementClicked("toc");
        return;
      }
      // One question at a time moves only among the questions already answered.
      if (!zvOneAtATime() || zvQuestions[this.index].locked) zvShowQuestion(this.index, "");
    };
    y += item._height + 2;
  }
  return 14 + w;
}

// Runs while a question shows: the quiz's and the question's remaining time.
function zvTick(q, timer) {
  var now = getTimer();
  var text = "";
  if (zvQuizEnd > 0) {
    if (now >= zvQuizEnd) {
      zvTimeUp();
      return;
    }
    if (zvQuizShowTime) text = zvClock((zvQuizEnd - now) / 1000);
  }
  if (zvQuestionEnd > 0) {
    if (now >= zvQuestionEnd) {
      zvQuestionEnd = 0;
      trace("zvplayer:question time up " + q.id);
      zvLockQuestion(q, true);
      return;
    }
    if (q.showtime) text = (text == "" ? "" : text + " / ") + zvClock((zvQuestionEnd - now) / 1000);
  }
  timer.htmlText = text == "" ? "" : zvEscape(zvCaption("time_limit", "remaining", "Time left") + ": " + text);
}

function zvTimeUp() {
  trace("zvplayer:quiz time up");
  zvQuizEnd = 0;
  if (!zvOneAtATime()) {
    for (var i = 0; i < zvQuestions.length; i++) {
      if (!zvQuestions[i].locked) {
        zvQuestions[i].result = zvJudge(zvQuestions[i]);
        zvQuestions[i].locked = true;
        zvTaken(zvQuestions[i]);
      }
    }
  }
  zvFinish(zvCaption("time_limit", "expired", "Time is up!"));
}

function zvSubmit(q) {
  if (q.locked) return;
  var r = zvJudge(q);
  if (!r.complete) {
    zvShowQuestion(zvIndex, zvCaption("question", "choose", "Please answer the question."));
    return;
  }
  q.tries++;
  q.result = r;
  zvTaken(q);
  trace("zvplayer:answered " + q.id + " " + (r.correct ? "correct" : "wrong") + " " + r.points);
  // Right, out of tries, or nothing to tell: the question is done. Wrong with tries left: the feedback shows
  // and the question stays open.
  if (r.correct || q.feedback == "n" || (q.attempts > 0 && q.tries >= q.attempts)) {
    zvLockQuestion(q, false);
    return;
  }
  zvFeedbackSound(q, r);
  zvShowQuestion(zvIndex, r.feedback);
}

// Feedback sounds: the question's own recordings, or the design's effects. Only with feedback on, so a
// quiz without feedback does not tell right from wrong by ear.
function zvFeedbackSound(q, r) {
  if (q.feedback == "n") return;
  if (!(r.correct ? q.audiook : q.audiowrong)) zvEffect(r.correct ? "correct" : "wrong");
  if (r.correct && q.audiook) zvPlaySound(q.id + "c.mp3");
  if (!r.correct && q.audiowrong) zvPlaySound(q.id + "i.mp3");
}

// The question is done: with feedback it shows until Next, without it the quiz goes on at once.
function zvLockQuestion(q, timeUp) {
  if (q.result == null || timeUp) q.result = zvJudge(q);
  if (timeUp && !q.result.complete) q.result.correct = false;
  q.locked = true;
  zvTaken(q);
  zvReportProgress();
  if (timeUp || q.feedback == "n") {
    zvGoOn(q);
    return;
  }
  zvFeedbackSound(q, q.result);
  zvShowQuestion(zvIndex, "");
}

// After a question: the break when asked for, then the branch of its result.
function zvGoOn(q) {
  if (q.takebreak == true) {
    q.takebreak = false;
    zvShowBreak(q);
    return;
  }
  var action = q.result == null ? 0 : q.result.action;
  if (action == -1) {
    zvFinish();
    return;
  }
  if (action > 0) {
    for (var i = 0; i < zvQuestions.length; i++) {
      if (zvQuestions[i].id == action) {
        zvShowQuestion(i, "");
        return;
      }
    }
  }
  // The next question not yet answered, else the finish.
  for (var n = zvIndex + 1; n < zvQuestions.length; n++) {
    if (!zvQuestions[n].locked) {
      zvShowQuestion(n, "");
      return;
    }
  }
  zvFinish();
}

// The 15-minute break; the quiz goes on when it ends or when the taker resumes.
function zvShowBreak(q) {
  var body = zvClearPage("break");
  zvLabel(body, "message", 40, zvpage.top + 40, zvW - 80, zvDesign.fonts.takemessage,
          zvEscape(zvCaption("break", "message", "")));
  var until = getTimer() + 15 * 60 * 1000;
  var bar = zvNavBar(body);
  zvNavButton(bar, "resume", zvCaption("break", "resume", "Resume"), function() { zvGoOn(q); });
  zvFlushReports();
  zvTicker = setInterval(function() { if (getTimer() >= until) zvGoOn(q); }, 1000);
}

// All at once: every question is judged when the taker finishes.
function zvFinishAll() {
  var missing = 0;
  for (var i = 0; i < zvQuestions.length; i++) {
    if (!zvJudge(zvQuestions[i]).complete) missing++;
  }
  if (missing > 0 && !zvMayFinishEarly()) {
    zvShowQuestion(zvIndex, zvCaption("messages", "unanswered", "You have not answered all the questions."));
    return;
  }
  for (var k = 0; k < zvQuestions.length; k++) {
    var q = zvQuestions[k];
    q.result = zvJudge(q);
    q.locked = true;
    zvTaken(q);
    trace("zvplayer:answered " + q.id + " " + (q.result.correct ? "correct" : "wrong") + " " + q.result.points);
  }
  zvFinish();
}

// ---- finish

// The result of the quiz taken so far: points, score in percent, passed; per category too.
function zvResult() {
  var r = {userpoints: 0, maxpoints: 0, passingscore: 0, categories: []};
  var byId = {};
  for (var i = 0; i < zvQuestions.length; i++) {
    var q = zvQuestions[i];
    var max = zvMaxPoints(q);
    var got = q.result == null ? 0 : Math.max(0, q.result.points);
    r.userpoints += got;
    r.maxpoints += max;
    var c = byId["c" + q.category.id];
    if (c == undefined) {
      c = {category: q.category, userpoints: 0, maxpoints: 0};
      byId["c" + q.category.id] = c;
      r.categories.push(c);
    }
    c.userpoints += got;
    c.maxpoints += max;
  }
  var onpass = @node(PassingScore);
  r.passingscore = zvNum(onpass, @attr(PassingScore), 0);
  r.userscore = r.maxpoints > 0 ? Math.round(r.userpoints * 100 / r.maxpoints) : 0;
  r.passed = r.userscore >= r.passingscore;
  // With grades as the result type, the grade whose range holds the score.
  r.grade = null;
  if (zvNum(@node(ResultType), @attr(ResultType), 0) == 1) {
    var grades = zvChildren(zvChild(@node(ShowResult|ResultType), "grades"), "grade");
    for (var g = 0; g < grades.length && r.grade == null; g++) {
      if (r.userscore >= zvNum(grades[g], "from", 0) && r.userscore <= zvNum(grades[g], "to", 100)) r.grade = grades[g];
    }
  }
  for (var k = 0; k < r.categories.length; k++) {
    var cat = r.categories[k];
    cat.userscore = cat.maxpoints > 0 ? Math.round(cat.userpoints * 100 / cat.maxpoints) : 0;
    if (cat.category.checkscore && cat.userscore < cat.category.passingscore) r.passed = false;
  }
  return r;
}

function zvFinish(message) {
  if (zvFinished) return;
  zvFinished = true;
  zvEndTime = getTimer();
  zvQuizEnd = 0;
  zvFinalResult = zvResult();
  var r = zvFinalResult;
  trace("zvplayer:finish " + r.userpoints + " " + r.maxpoints + " " + r.userscore + " " +
        (r.passed ? "passed" : "failed") + (r.grade == null ? "" : " grade " + zvAttr(r.grade, "id", "")));
  zvFinishMessage = message == undefined ? "" : message;
  zvSendFinal();
}

// Sends the final result; the finish page shows how it went and, when it failed, offers to send it again.
function zvSendFinal() {
  zvSendState = "sending";
  zvShowFinish();
  zvSendResult(zvFinalResult, function(ok, why) {
    // The results store refused the result for good (full, too many new attempts, not this quiz's): no
    // retry can help, so the learner is told and offered the result as a file.
    // A course whose learning system could not be reached at the start is in the same place.
    var method = zvReportMethod();
    var refused = method == 4 && zvRefusedForGood(why) || (method == 0 || method == 1) && zvLmsUnreachable;
    zvSendState = ok ? "sent" : refused ? "refused" : "failed";
    trace("zvplayer:result " + (ok ? "sent" : "not sent " + why));
    if (zvPage == "finish") zvShowFinish();
  });
}

// The finish page: status, score and the message of the result, whether the result reached its destination,
// and the buttons for review, saving, printing and the certificate.
function zvShowFinish() {
  var body = zvClearPage("finish");
  var d = zvDesign;
  var fin = @node(ShowResult|ResultType);
  var r = zvFinalResult == undefined ? zvResult() : zvFinalResult;
  var top = zvpage.top + 10;
  zvSlide(body, 20, top, zvW - 40, zvH - top - 56);
  var y = top + 14;
  if (zvFinishMessage != undefined && zvFinishMessage != "") {
    var m = zvLabel(body, "timeup", 36, y, zvW - 72, d.fonts.message, zvEscape(zvFinishMessage));
    y += m._height + 8;
  }
  var showResult = zvFlag(fin, @attr(ShowResult), true);
  // The result's lines, each also traced as "line <text>".
  var line = function(name, style, text) {
    trace("zvplayer:line " + text);
    var l = zvLabel(body, name, 36, y, zvW - 72, style, zvEscape(text));
    y += l._height + 6;
  };
  if (showResult && d.finish.status) {
    var status = r.passed ? zvCaption("results", "passed", "Passed") : zvCaption("results", "failed", "Failed");
    if (r.grade != null) status = zvText(zvChild(r.grade, "status"));
    line("status", r.grade != null ? d.fonts.ongrade : r.passed ? d.fonts.onpass : d.fonts.onfail, status);
  }
  if (showResult && d.finish.userscore) {
    line("score", d.fonts.status, zvCaption("results", "userscore", "Your Score") + ": " + r.userscore + "% (" +
                                      r.userpoints + "/" + r.maxpoints + ")");
  }
  // What decides the result: the passing score, or with grades the range of the grade the score falls in.
  if (showResult && d.finish.passingscore) {
    if (zvNum(fin, @attr(ResultType), 0) != 1) {
      line("passing", d.fonts.status, zvCaption("results", "passingscore", "Passing Score") + ": " + r.passingscore + "%");
    } else if (r.grade != null) {
      line("passing", d.fonts.status, zvCaption("results", "grade", "Grade") + ": " + zvText(zvChild(r.grade, "status")) +
                                          " (" + zvNum(r.grade, "from", 0) + "-" + zvNum(r.grade, "to", 100) + "%)");
    }
  }
  if (showResult && d.finish.categories && r.categories.length > 1) {
    var lines = zvEscape(zvCaption("results", "bycategory", "Results by Category"));
    for (var c = 0; c < r.categories.length; c++) {
      lines += "<br>" + zvEscape(r.categories[c].category.name) + ": " + r.categories[c].userscore + "%";
    }
    var cl = zvLabel(body, "categories", 36, y, zvW - 72, d.fonts.categories, lines);
    y += cl._height + 6;
  }
  // The message, sound and action of the grade reached, of passing or failing, or the info ones without a
  // result shown.
  var which = showResult ? (r.passed ? @step(PassMessage, 1) : @step(FailMessage, 1)) : @step(InfoMessage, 1);
  var node = showResult && r.grade != null ? r.grade : zvChild(fin, which);
  if (d.finish.feedback) {
    var style = node == r.grade ? d.fonts.ongrade : which == @step(PassMessage, 1) ? d.fonts.onpass : which == @step(FailMessage, 1) ? d.fonts.onfail :
                d.fonts.oninfo;
    zvLabel(body, "message", 36, y + 6, zvW - 72, style, zvPlayerHtml(zvText(zvChild(node, "message"))));
  }
  var audio = zvAttr(node, "audio", "");
  if (audio != "") zvPlaySound(audio);
  // Without "allow continue" the quiz waits here until the result is sent.
  var mayGoOn = zvSendState == "" || zvSendState == "sent" || zvSendState == "refused" || zvMayContinueUnsent();
  if (zvSendState == "sending" || zvSendState == "failed" || zvSendState == "refused") {
    var text = zvSendState == "sending" ? zvCaption("results", "sending", "Sending the result...") :
               zvSendState == "refused" && zvLmsUnreachable ? zvCaption("results", "lmsunreachable",
                   "Your learning system cannot be reached, so your result is not recorded. Use Save and give the file " +
                   "to your teacher.") :
               zvSendState == "refused" ? zvCaption("results", "refused",
                   "The server cannot store your result. Use Save and give the file to your teacher.") :
               zvCaption("results", "notsent", "Your result could not be sent.");
    zvLabel(body, "sendstate", 36, zvH - 80, zvW - 72, d.fonts.message, zvEscape(text));
    trace("zvplayer:sendstate " + text);
  }
  var bar = zvNavBar(body);
  if (d.finish.finishbtn && mayGoOn) {
    zvNavButton(bar, "close", zvCaption("buttons", "finish", "Finish"), function() { zvRunAction(zvChild(node, "action")); });
  }
  if (zvSendState == "failed") zvNavButton(bar, "retry", zvCaption("buttons", "retry", "Try Again"), function() { zvSendFinal(); });
  if (zvFinalResult != undefined) zvFinishButtons(bar, r);
  zvFlushReports();
}

// The finish page's further buttons: review, save, print, and the certificate when passed.
function zvFinishButtons(bar, r) {
  var d = zvDesign;
  if (d.finish.reviewbtn && zvTakenQuestions().length > 0) {
    zvNavButton(bar, "review", zvCaption("buttons", "review", "Review"), function() { zvShowReview(); });
  }
  if (d.finish.savebtn || zvSendState == "refused") {
    zvNavButton(bar, "save", zvCaption("buttons", "save", "Save"), function() { zvSaveResult(); });
  }
  if (d.finish.printbtn) zvNavButton(bar, "print", zvCaption("buttons", "print", "Print"), function() { zvPrintPage(); });
  if (r.passed && zvCertificateOffered()) {
    zvNavButton(bar, "certificate", zvCaption("buttons", "certificate", "Certificate"), function() { zvShowCertificate(r); });
  }
}

// The certificate is a choice of a result shown by its passing score (the properties window offers it there
// alone): with grades or with the result hidden it is not offered.
function zvCertificateOffered() {
  var fin = @node(ShowResult|ResultType);
  return zvFlag(fin, @attr(ShowResult), true) && zvNum(fin, @attr(ResultType), 0) != 1 &&
         zvFlag(@node(Certificate), @attr(Certificate), false);
}

// Going on while the result is unsent is the author's choice for the results store, e-mail and a server script
// (the properties window offers it for those alone); a course goes on as a new quiz's choice has it, whatever
// was left ticked for another method.
function zvMayContinueUnsent() {
  var method = zvReportMethod();
  return method < 2 || method > 4 || zvFlag(zvReporting(), @attr(AllowContinue), false);
}

// The result as a file: in the previews the host saves what "save" carries; published, the save script
// answers with a download.
function zvSaveResult() {
  trace("zvplayer:save");
  if (zvPreview()) {
    fscommand("save", zvFinalXml != "" ? zvFinalXml : zvResultXml(zvResult(), "In Progress"));
    return;
  }
  var d = zvDesign;
  var url = d.finish.savepreset || d.finish.saveurl == "" ? "savetodisk.php" : d.finish.saveurl;
  var send = new LoadVars();
  // Before the finish, the answers so far.
  send.result = zvFinalXml != "" ? zvFinalXml : zvResultXml(zvResult(), "In Progress");
  send.session = zvSession;
  send.send(url, "_blank", "POST");
}

function zvPrintPage() {
  trace("zvplayer:print");
  var job = new PrintJob();
  if (!job.start()) return;
  job.addPage(zvpage, null, {printAsBitmap: true});
  job.send();
}

// Each question taken with its verdict, the taker's response when the design shows it, and its review text.
function zvShowReview() {
  var body = zvClearPage("review");
  var d = zvDesign;
  var top = zvpage.top + 10;
  zvSlide(body, 20, top, zvW - 40, zvH - top - 56);
  var taken = zvTakenQuestions();
  var html = "";
  for (var i = 0; i < taken.length; i++) {
    var q = taken[i];
    var verdict = zvVerdict(q);
    html += (i > 0 ? "<br><br>" : "") + "<b>" + zvEscape(zvNumbering(zvIndexOf(q) + 1)) + "</b> " +
            zvEscape(zvPlainText(q.html)) + "<br>" +
            zvEscape(zvCaption("results", verdict, verdict == "correct" ? "Correct" : verdict == "wrong" ? "Wrong" : "Not answered"));
    if (d.finish.reviewresponses && q.result.complete) html += " - " + zvEscape(zvResponseText(q));
    if (q.review != "") html += "<br>" + zvPlayerHtml(q.review);
    trace("zvplayer:review " + q.id + " " + verdict);
  }
  // A long review scrolls inside its panel.
  var t = zvLabel(body, "review", 36, top + 12, zvW - 96, d.fonts.review == undefined ? d.fonts.status : d.fonts.review, html);
  zvScrollText(body, t, zvH - top - 80);
  var bar = zvNavBar(body);
  zvNavButton(bar, "back", zvCaption("buttons", "back", "Back"), function() { zvShowFinish(); });
  zvFlushReports();
}

function zvIndexOf(q) {
  for (var i = 0; i < zvQuestions.length; i++) {
    if (zvQuestions[i] == q) return i;
  }
  return 0;
}

// The taker's response in words, for the review.
function zvResponseText(q) {
  var resp = q.response;
  var words = [];
  for (var i = 0; i < q.answers.length; i++) {
    var a = q.answers[i];
    if (q.type == "mr" ? resp != null && resp[i] == true : (q.type == "tf" || q.type == "mc" || q.type == "wb") && resp == i) {
      words.push(zvPlainText(a.html));
    } else if (q.type == "odd" && resp != null) {
      words.push(zvPlainText(q.answers[resp[i]].html));
    } else if (q.type == "mdd" && resp != null && resp[i] != undefined) {
      words.push(zvPlainText(q.answers[resp[i]].html) + " = " + zvPlainText(a.match));
    }
  }
  if (q.type == "ed") return zvTrim(resp);
  if (q.type == "cz") return resp.x + ", " + resp.y;
  return words.join("; ");
}

// The certificate: "certificate.jpg" with the fields of "certificate.xml" (title, user id, score, date) drawn
// over it in their boxes, centred, in the font, size, style and colour (0x00BBGGRR) each names.
function zvShowCertificate(r) {
  var body = zvClearPage("certificate");
  var sheet = body.createEmptyMovieClip("sheet", body.getNextHighestDepth());
  // A picture larger than the stage is shown smaller, whole, above the buttons.
  var loader = new MovieClipLoader();
  loader.onLoadInit = function(mc) {
    var scale = Math.min(1, Math.min(zvW / Math.max(1, mc._width), (zvH - 56) / Math.max(1, mc._height)));
    sheet._xscale = sheet._yscale = scale * 100;
  };
  loader.loadClip("certificate.jpg", sheet.createEmptyMovieClip("picture", 0));
  var xml = new XML();
  xml.ignoreWhite = true;
  xml.onLoad = function(ok) {
    var root = ok ? xml.firstChild : null;
    var d = new Date();
    var values = {QuizTitle: zvPlainText(zvText(@node(Title))), UserID: zvUser, UserScore: r.userscore + "%",
                  CurrentDate: d.getFullYear() + "-" + zvTwo(d.getMonth() + 1) + "-" + zvTwo(d.getDate())};
    for (var name in values) {
      var f = zvChild(root, name);
      if (f == null || zvNum(f, "visible", 1) == 0) continue;
      var font = zvChild(f, "font");
      var style = zvText(zvChild(font, "style"));
      var bgr = Number(zvText(zvChild(font, "color")));
      var left = zvNum(f, "left", 0);
      var t = sheet.createTextField(name, sheet.getNextHighestDepth(), left, zvNum(f, "top", 0),
                                    Math.max(10, zvNum(f, "right", left + 100) - left), 10);
      t.autoSize = "center";
      t.selectable = false;
      var rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
      var fmt = new TextFormat(zvText(zvChild(font, "name")), Number(zvText(zvChild(font, "size"))) || 12, rgb,
                               style.indexOf("b") >= 0, style.indexOf("i") >= 0, style.indexOf("u") >= 0);
      fmt.align = "center";
      t.text = values[name];
      t.setTextFormat(fmt);
      var hex = "";
      for (var shift = 20; shift >= 0; shift -= 4) hex += "0123456789abcdef".charAt((rgb >> shift) & 15);
      trace("zvplayer:certificate " + name + " " + hex + " " + values[name]);
    }
  };
  xml.load("certificate.xml");
  var bar = zvNavBar(body);
  zvNavButton(bar, "print", zvCaption("buttons", "print", "Print"), function() { zvPrintPage(); });
  zvNavButton(bar, "back", zvCaption("buttons", "back", "Back"), function() { zvShowFinish(); });
  zvFlushReports();
}

// A finish action: 0 load a movie, 1 go to an address, 2 run a program (standalone player), 3 close. In the
// previews the host is told instead.
function zvRunAction(action) {
  if (action == null) return;
  var kind = Number(zvText(action));
  var param = kind == 0 ? zvAttr(action, @attr(PassSwf|FailSwf|InfoSwf), "") : kind == 1 ? zvAttr(action, @attr(PassUrl|FailUrl|InfoUrl), "") :
              kind == 2 ? zvAttr(action, @attr(PassExe|FailExe|InfoExe), "") : "";
  if (zvPreview()) {
    fscommand("action", kind + "," + param);
    return;
  }
  if (kind == 0 && param != "") loadMovieNum(param, 0);
  else if (kind == 1 && param != "") getURL(param, "_self");
  else if (kind == 2 && param != "") fscommand("exec", param);
  else if (kind == 3) {
    fscommand("quit", "");
    if (flash.external.ExternalInterface.available) flash.external.ExternalInterface.call("window.close");
    // A browser keeps a tab open that no script opened: the learner learns that the quiz is over.
    zvShowMessage(zvCaption("messages", "closepage", "The quiz is over. You can close this page now."));
  }
}

// ---- waiting for the quiz data

// Until the data arrives the stage says so (the captions come with the data, so this text is fixed).
_root.createEmptyMovieClip("zvwait", 99);
zvLabel(zvwait, "text", 20, zvH / 2 - 10, zvW - 40, zvDesign.fonts.questioninfo, "<p align=\"center\">Loading...</p>");
zvwait.onEnterFrame = function() {
  if (typeof _level1.varXML != "string") return;
  delete this.onEnterFrame;
  this.text.removeTextField();
  zvStartQuiz(_level1.varXML);
};
