// The quiz player: the result of an attempt and where it goes. The result document (root "quiz": "general"
// with the attempt's figures, "interactions" with one entry per question taken, in the order taken), the
// attempt's session id, "In Progress" updates while the quiz is taken, and the reporting methods: 0 AICC and
// 1 SCORM through the page's zvLms* functions, 2 the author's score script, 3 the e-mail script, 4 the
// results store (storage/pipe.php).

var zvSession = "";
var zvStartTime = 0;     // getTimer() when the questions began
var zvEndTime = 0;       // getTimer() when the quiz was finished; the time on the finish page does not count
var zvTakenCount = 0;    // questions taken so far, for their order in the result
var zvLms = "";          // "scorm12", "scorm2004", "aicc" once the course's run-time has started
var zvStoreBusy = false; // one request to the store at a time, so a late update never follows the final one
var zvStoreNext = null;
var zvLmsUnreachable = false; // the course's learning system could not be reached at the start
var zvProgressRefused = false; // the store refused this attempt for good; the learner has been told

// ---- the result document

// A new session id for each attempt: 20 characters of [A-Za-z0-9], time first, then chance.
function zvNewSession() {
  var digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  var id = "";
  // The time in base 62, written out by hand: number-to-text conversion with a radix is not to be trusted.
  for (var t = Math.floor(new Date().getTime()); t > 0 && id.length < 8; t = Math.floor(t / 62)) {
    id = digits.charAt(t % 62) + id;
  }
  while (id.length < 20) id += digits.charAt(Math.floor(Math.random() * digits.length));
  return id.substr(0, 20);
}

function zvXmlText(text) {
  return zvReplace(zvReplace(zvEscape(text), "\"", "&quot;"), "'", "&apos;");
}

function zvTwo(n) { return n < 10 ? "0" + n : String(n); }

function zvElapsedText(seconds) {
  var s = Math.max(0, Math.floor(seconds));
  return zvTwo(Math.floor(s / 3600)) + ":" + zvTwo(Math.floor(s / 60) % 60) + ":" + zvTwo(s % 60);
}

function zvTimestamp() {
  var d = new Date();
  return d.getFullYear() + "-" + zvTwo(d.getMonth() + 1) + "-" + zvTwo(d.getDate()) + " " + zvTwo(d.getHours()) + ":" +
         zvTwo(d.getMinutes()) + ":" + zvTwo(d.getSeconds());
}

function zvElapsedSeconds() {
  return zvStartTime == 0 ? 0 : ((zvEndTime != 0 ? zvEndTime : getTimer()) - zvStartTime) / 1000;
}

// Marks a question as taken when it first gets a result; the result lists questions in this order.
function zvTaken(q) {
  if (q.taken == undefined) q.taken = ++zvTakenCount;
}

function zvTakenQuestions() {
  var list = [];
  for (var i = 0; i < zvQuestions.length; i++) {
    if (zvQuestions[i].result != null && zvQuestions[i].taken != undefined) list.push(zvQuestions[i]);
  }
  list.sort(function(a, b) { return a.taken - b.taken; });
  return list;
}

function zvVerdict(q) {
  if (q.result == null || !q.result.complete) return "incomplete";
  return q.result.correct ? "correct" : "wrong";
}

// The taker's response to one question, as the result document's "answers" (and "userresponse").
function zvResponseXml(q) {
  var resp = q.response;
  var t = q.type;
  var out = "<answers>";
  for (var i = 0; i < q.answers.length; i++) {
    var a = q.answers[i];
    if (t == "tf" || t == "mc" || t == "wb" || t == "mr") {
      var on = t == "mr" ? resp != null && resp[i] == true : resp == i;
      out += "<answer id=\"" + a.id + "\" userresponse=\"" + (on ? "y" : "n") + "\"/>";
    } else if (t == "odd" && resp != null) {
      // In the order the taker left them.
      out += "<answer id=\"" + q.answers[resp[i]].id + "\"/>";
    } else if (t == "mdd") {
      var placed = resp == null ? undefined : resp[i];
      out += "<answer id=\"" + a.id + "\" idc=\"" + (placed == undefined ? "" : q.answers[placed].idc) + "\"/>";
    }
  }
  out += "</answers>";
  if (t == "ed") out += "<userresponse>" + zvXmlText(resp == null ? "" : zvTrim(resp)) + "</userresponse>";
  if (t == "cz" && resp != null) out += "<userresponse x=\"" + resp.x + "\" y=\"" + resp.y + "\"/>";
  return out;
}

function zvRevision() {
  var n = Number(zvText(zvChild(zvGeneral, "quizrevision")));
  return isNaN(n) ? 0 : n;
}

// The result document of the attempt with the given status ("passed", "failed" or "In Progress").
function zvResultXml(r, status) {
  var passingPoints = Math.ceil(r.maxpoints * r.passingscore / 100);
  var g = "<quizid>" + zvXmlText(zvText(@node(QuizId))) + "</quizid>" +
          "<session>" + zvSession + "</session>" +
          "<title>" + zvXmlText(zvPlainText(zvText(@node(Title)))) + "</title>" +
          "<revision>" + zvRevision() + "</revision>" +
          "<user>" + zvXmlText(zvUser) + "</user>" + "<custom>" + zvXmlText(zvCustom) + "</custom>" +
          "<status>" + status + "</status>" + "<userpoints>" + r.userpoints + "</userpoints>" +
          "<passingpoints>" + passingPoints + "</passingpoints>" + "<maxpoints>" + r.maxpoints + "</maxpoints>" +
          "<userscore>" + r.userscore + "</userscore>" + "<passingscore>" + r.passingscore + "</passingscore>" +
          "<timeelapsed>" + zvElapsedText(zvElapsedSeconds()) + "</timeelapsed>" +
          "<timestamp>" + zvTimestamp() + "</timestamp>";
  var items = "";
  var taken = zvTakenQuestions();
  for (var i = 0; i < taken.length; i++) {
    var q = taken[i];
    items += "<interaction><id>" + q.id + "</id><type>" + q.type + "</type><result>" + zvVerdict(q) +
             "</result><points>" + Math.max(0, q.result.points) + "</points>" + zvResponseXml(q) + "</interaction>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quiz><general>" + g + "</general><interactions>" + items +
         "</interactions></quiz>";
}

// ---- reporting

function zvReporting() {
  return @node(ReportingEnabled|ReportingMethod|ReportingLevel|AllowContinue|ScorevaultPreset|ScorevaultUrl|Emails|SendEmailPreset|SendEmailUrl|ScriptScoreUrl|ScriptScoreGet);
}
function zvReportMethod() {
  var rep = zvReporting();
  return zvFlag(rep, @attr(ReportingEnabled), false) ? zvNum(rep, @attr(ReportingMethod), 4) : -1;
}

// The address of a server script: the author's own, or, with the hosted preset, the script the export puts
// beside the quiz.
function zvScriptUrl(preset, url, fallback) {
  var rep = zvReporting();
  if (zvFlag(rep, preset, false) || zvAttr(rep, url, "") == "") return fallback;
  return zvAttr(rep, url, "");
}

function zvCall(name, a, b) {
  if (!flash.external.ExternalInterface.available) return "";
  var v = b != undefined ? flash.external.ExternalInterface.call(name, a, b) :
          a != undefined ? flash.external.ExternalInterface.call(name, a) : flash.external.ExternalInterface.call(name);
  return v == null || v == undefined ? "" : String(v);
}

// The attempt begins: a new session, the clock, and the course's run-time when the quiz reports to one.
function zvBeginAttempt() {
  zvSession = zvNewSession();
  zvStartTime = getTimer();
  zvEndTime = 0;
  zvFinalXml = "";
  zvTakenCount = 0;
  zvLmsUnreachable = false;
  zvProgressRefused = false;
  trace("zvplayer:session " + zvSession);
  var method = zvReportMethod();
  if (method != 0 && method != 1 || zvPreview()) return;
  var kind = zvCall("zvLmsKind");
  if (kind != "scorm12" && kind != "scorm2004" && kind != "aicc") return;
  if (zvCall("zvLmsStart") != "true") {
    trace("zvplayer:lms start failed " + zvCall("zvLmsError"));
    // A course whose system cannot be reached: no later try can report to it.
    zvLmsUnreachable = true;
    return;
  }
  zvLms = kind;
  trace("zvplayer:lms " + kind);
  if (zvUser == "") zvUser = zvCall("zvLmsGet", zvLms == "scorm2004" ? "cmi.learner_id" : "cmi.core.student_id");
  if (zvLms == "scorm2004") zvCall("zvLmsSet", "cmi.completion_status", "incomplete");
  else zvCall("zvLmsSet", "cmi.core.lesson_status", "incomplete");
  zvCall("zvLmsCommit");
}

// A question was taken: the store gets the attempt so far as "In Progress", the course its suspend data.
function zvReportProgress() {
  if (zvPreview()) return;
  var method = zvReportMethod();
  if (method == 4) {
    zvStore(zvResultXml(zvResult(), "In Progress"), function(ok, why) {
      trace("zvplayer:progress " + (ok ? "sent" : "not sent " + why));
      // Refused for good: the learner learns it now, not only at the finish, and can keep the answers so far.
      if (!ok && zvRefusedForGood(why) && !zvProgressRefused) {
        zvProgressRefused = true;
        zvShowRefusalNotice();
      }
    });
  } else if (zvLms != "") {
    zvCall("zvLmsSet", "cmi.suspend_data", zvSuspendData());
    zvCall("zvLmsCommit");
  }
}

// The store's answers that no retry can change: full, too many new attempts, not this quiz's.
function zvRefusedForGood(why) { return why == "full" || why == "toomany" || why == "refused"; }

// Over whatever page shows: the store will not keep this learner's result, with Save for the answers so far.
function zvShowRefusalNotice() {
  var d = zvDesign;
  var mc = _root.createEmptyMovieClip("zvnotice", 300);
  var text = zvCaption("results", "refused", "The server cannot store your result. Use Save and give the file to your teacher.");
  var w = zvW - 80;
  // Dark on the notice's own light ground, whatever the design's colours.
  var l = zvLabel(mc, "text", 52, 22, w - 24, {size: 14, color: 0x1F2937, bold: false, italic: false}, zvEscape(text));
  var save = zvButton(mc, "noticesave", zvCaption("buttons", "save", "Save"), 52, 30 + l._height, d.navbutton,
                      function() { zvSaveResult(); });
  var ok = zvButton(mc, "noticeok", "OK", 62 + save.width, 30 + l._height, d.navbutton,
                    function() { mc.removeMovieClip(); });
  mc.beginFill(0xFFFBEB, 100);
  mc.lineStyle(2, 0xB45309, 100);
  zvShape(mc, 40, 12, w, l._height + 42 + save.height, 6);
  mc.endFill();
  trace("zvplayer:notice " + text);
  zvFlushReports();
}

// What the course keeps between sessions: the session id and the verdict of each question taken.
function zvSuspendData() {
  var s = "s=" + zvSession;
  var taken = zvTakenQuestions();
  for (var i = 0; i < taken.length; i++) s += ";" + taken[i].id + "=" + zvVerdict(taken[i]).charAt(0);
  return s;
}

// Sends form fields by POST (or GET) and reads the "status=ok" answer of the server scripts.
function zvPostForm(url, fields, method, done) {
  var send = new LoadVars();
  for (var k in fields) send[k] = fields[k];
  var answer = new LoadVars();
  answer.onLoad = function(success) {
    if (!success) done(false, "no answer");
    else if (answer.status == "ok") done(true, "");
    else if (answer.status == "exists") done(false, "exists");
    else done(false, answer.code == undefined ? "refused" : String(answer.code));
  };
  send.sendAndLoad(url, answer, method);
}

function zvStore(xml, done) {
  if (zvStoreBusy) {
    // Only the newest waiting document matters; an older waiting one is dropped.
    if (zvStoreNext != null) zvStoreNext.done(false, "replaced");
    zvStoreNext = {xml: xml, done: done};
    return;
  }
  zvStoreBusy = true;
  var url = zvScriptUrl(@attr(ScorevaultPreset), @attr(ScorevaultUrl), "storage/pipe.php");
  zvPostForm(url, {action: "store", quizid: zvText(@node(QuizId)), session: zvSession, result: xml}, "POST",
             function(ok, why) {
               zvStoreBusy = false;
               done(ok, why);
               if (zvStoreNext != null) {
                 var next = zvStoreNext;
                 zvStoreNext = null;
                 zvStore(next.xml, next.done);
               }
             });
}

// Sends the final result by the quiz's method; done(ok, reason) when the answer is known. A retry sends the
// document made when the quiz was finished, time and timestamp included.
function zvSendResult(r, done) {
  var method = zvReportMethod();
  if (zvEndTime == 0) zvEndTime = getTimer();
  if (zvFinalXml == "") zvFinalXml = zvResultXml(r, r.passed ? "passed" : "failed");
  var xml = zvFinalXml;
  if (method < 0 || zvPreview()) {
    done(true, "");
    return;
  }
  var rep = zvReporting();
  if (method == 4) {
    // "exists": this session's final result is stored already (a retry after an answer that got lost).
    zvStore(xml, function(ok, why) { done(ok || why == "exists", why); });
  } else if (method == 2) {
    var get = zvFlag(rep, @attr(ScriptScoreGet), false);
    zvPostForm(zvAttr(rep, @attr(ScriptScoreUrl), "reportscore.php"),
               {quizid: zvText(@node(QuizId)), session: zvSession, result: xml}, get ? "GET" : "POST", done);
  } else if (method == 3) {
    zvPostForm(zvScriptUrl(@attr(SendEmailPreset), @attr(SendEmailUrl), "sendemail.php"), {emails: zvAttr(rep, @attr(Emails), ""), result: xml},
               "POST", done);
  } else if (zvLms != "") {
    done(zvLmsReport(r), zvCall("zvLmsError"));
  } else {
    done(false, "no course");
  }
}

// The score, status, time and, at level 1, the interactions, told to the course's run-time, which then ends.
function zvLmsReport(r) {
  var v12 = zvLms != "scorm2004";
  var ok = true;
  var set = function(name, value) {
    if (zvCall("zvLmsSet", name, String(value)) != "true") {
      trace("zvplayer:lms refused " + name + " " + zvCall("zvLmsError"));
      ok = false;
    }
  };
  var seconds = zvElapsedSeconds();
  if (v12) {
    set("cmi.core.score.raw", r.userscore);
    // The AICC mapping carries the raw score alone.
    if (zvLms != "aicc") {
      set("cmi.core.score.min", 0);
      set("cmi.core.score.max", 100);
    }
    set("cmi.core.lesson_status", r.passed ? "passed" : "failed");
    set("cmi.core.session_time", zvTwo(Math.floor(seconds / 3600)) + ":" + zvTwo(Math.floor(seconds / 60) % 60) + ":" +
                                     zvTwo(Math.floor(seconds) % 60));
  } else {
    set("cmi.score.raw", r.userscore);
    set("cmi.score.min", 0);
    set("cmi.score.max", 100);
    set("cmi.score.scaled", r.userscore / 100);
    set("cmi.success_status", r.passed ? "passed" : "failed");
    set("cmi.completion_status", "completed");
    set("cmi.session_time", "PT" + Math.floor(seconds / 3600) + "H" + (Math.floor(seconds / 60) % 60) + "M" +
                                (Math.floor(seconds) % 60) + "S");
  }
  set("cmi.suspend_data", zvSuspendData());
  if (zvNum(zvReporting(), @attr(ReportingLevel), 0) == 1 && zvLms != "aicc") {
    var taken = zvTakenQuestions();
    for (var i = 0; i < taken.length; i++) zvLmsInteraction(set, v12, i, taken[i]);
  }
  if (zvCall("zvLmsCommit") != "true") ok = false;
  if (zvCall("zvLmsFinish") != "true") ok = false;
  return ok;
}

var zvLmsTypes = {tf: "choice", mc: "choice", mr: "choice", wb: "choice", ed: "fill-in", mdd: "matching",
                  odd: "sequencing", cz: "performance"};

// One interaction: id, type, the response in the type's own notation, verdict and weight.
function zvLmsInteraction(set, v12, n, q) {
  var base = "cmi.interactions." + n + ".";
  var resp = q.response;
  var parts = [];
  for (var i = 0; i < q.answers.length; i++) {
    if ((q.type == "mr" && resp != null && resp[i] == true) || (q.type != "mr" && zvLmsTypes[q.type] == "choice" && resp == i)) {
      parts.push("a" + q.answers[i].id);
    } else if (q.type == "odd" && resp != null) {
      parts.push("a" + q.answers[resp[i]].id);
    } else if (q.type == "mdd" && resp != null && resp[i] != undefined) {
      parts.push("a" + q.answers[resp[i]].id + (v12 ? "." : "[.]") + "a" + q.answers[i].id);
    }
  }
  var response = parts.join(v12 ? "," : "[,]");
  if (q.type == "ed") response = zvTrim(resp == null ? "" : resp);
  if (q.type == "cz") response = resp == null ? "" : resp.x + "," + resp.y;
  var verdict = zvVerdict(q);
  set(base + "id", "q" + q.id);
  set(base + "type", v12 || q.type != "cz" ? zvLmsTypes[q.type] : "other");
  set(base + "weighting", zvMaxPoints(q));
  if (response != "") set(base + (v12 ? "student_response" : "learner_response"), response);
  set(base + "result", verdict == "correct" ? "correct" : v12 ? "wrong" : verdict == "wrong" ? "incorrect" : "neutral");
}
