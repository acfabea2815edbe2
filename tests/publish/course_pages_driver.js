// Runs published course pages in headless Chromium, as a learner's browser would, and prints what happened
// as lines "key=JSON value". The pages are served from one loopback port; the SCORM pages sit in a frame of a
// page that provides a real SCORM run-time (scorm-again); the AICC pages talk to a small HACP server of this
// script on a second port, so course and system are of different origins. Instead of a movie, the script
// calls the page functions a movie calls. At most two pages are open at once: each starts a Chromium renderer and
// most start the emulator, which is slow to come up on a loaded machine. Every wait has one limit (under
// ZV_TEST_TIME_SCALE, see test_time.js) measured from the step before it, and a wait that runs out is printed
// as the case's failure, naming what it waited for.
//
// Usage: node course_pages_driver.js CONFIG.json
// CONFIG: { tools, chromium, root, scorm: [{name, version, page}], aicc: {page},
//          pages: [{name, page, charset (the server's), noExtensions}], player }
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const { EventEmitter } = require("events");
const { endWithTest, scaled, waitingFor } = require(path.join(__dirname, "..", "test_time.js"));

endWithTest();

const config = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const { chromium } = require(path.join(config.tools, "node_modules", "playwright-core"));
// The emulator alone can take most of a minute to start on a loaded machine.
const WAIT = scaled(90000);
const PAGES_AT_ONCE = 2;

function print(key, value) {
  process.stdout.write(key + "=" + JSON.stringify(value) + "\n");
}

const types = {
  ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".swf": "application/x-shockwave-flash", ".xml": "text/xml"
};

function harness(version, page) {
  const v12 = version === "1.2";
  const events = v12 ? ["LMSInitialize", "LMSSetValue.cmi.*", "LMSCommit", "LMSFinish"]
                     : ["Initialize", "SetValue.cmi.*", "Commit", "Terminate"];
  return "<!DOCTYPE html><html><head><script src=\"/_lms/scorm-again.js\"></script><script>\n" +
      "window.zvLog = [];\n" +
      "var api = new " + (v12 ? "Scorm12API" : "Scorm2004API") + "({ autocommit: false, logLevel: 5 });\n" +
      "window." + (v12 ? "API" : "API_1484_11") + " = api;\n" +
      JSON.stringify(events) + ".forEach(function (e) { api.on(e, function (element, value) {\n" +
      "  zvLog.push(e.split('.')[0] + (element !== undefined ? ' ' + element + '=' + value : ''));\n" +
      "}); });\n" +
      "</script></head><body><iframe name=\"course\" src=\"" + page + "\"></iframe></body></html>";
}

// The course files, the run-time script and the harness page.
function startCourseServer() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    if (url.pathname === "/_lms/scorm-again.js") {
      res.writeHead(200, { "Content-Type": "text/javascript" });
      res.end(fs.readFileSync(path.join(config.tools, "node_modules", "scorm-again", "dist", "scorm-again.js")));
      return;
    }
    if (url.pathname === "/_lms/harness.html") {
      res.writeHead(200, { "Content-Type": "text/html" });
      res.end(harness(url.searchParams.get("v"), url.searchParams.get("page")));
      return;
    }
    let relative;
    try {
      relative = decodeURIComponent(url.pathname);
    } catch (e) {
      res.writeHead(400);
      res.end();
      return;
    }
    const file = path.join(config.root, relative);
    if (!file.startsWith(config.root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    // A page asked for with "?charset=NAME" comes with that character set in its header, as web servers
    // declare their own.
    let type = types[path.extname(file).toLowerCase()] || "application/octet-stream";
    if (type === "text/html" && url.searchParams.get("charset")) type += "; charset=" + url.searchParams.get("charset");
    res.writeHead(200, { "Content-Type": type });
    res.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// A HACP server: GetParam answers depend on the session id; every request is logged in arrival order, and
// the moment each answer leaves too, so the order of requests and answers can be checked.
const hacpLog = [];
const hacpEvents = new EventEmitter();
function logHacp(entry) {
  hacpLog.push(entry);
  hacpEvents.emit("entry", entry);
}

// Resolves when the system has sent the answer to `command` for session `sid` (at once if it has).
function hacpAnswered(sid, command) {
  const done = (e) => e.sid === sid && e.answered === command;
  if (hacpLog.some(done)) return Promise.resolve();
  return within(new Promise((resolve) => {
    const listener = (e) => {
      if (done(e)) {
        hacpEvents.off("entry", listener);
        resolve();
      }
    };
    hacpEvents.on("entry", listener);
  }), "answer to " + command + " from the system");
}

// `promise`, or a failure after WAIT milliseconds.
function within(promise, what) {
  let timer;
  const limit = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error("no " + what + " within " + WAIT + " ms")), WAIT);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}
const getParamAnswers = {
  // "aicc_data=" alone on its line, the data on the lines after it
  split: "error=0\r\nerror_text=Successful\r\nversion=4.0\r\naicc_data=\r\n[Core]\r\nStudent_ID=S1\r\n" +
      "Student_Name=Doe, Jane\r\nLesson_Location=page3\r\nCredit=C\r\nLesson_Status=incomplete, r\r\n" +
      "Score=55,100,0\r\nTime=00:10:00\r\nLesson_Mode=normal\r\n[Core_Lesson]\r\nq1=a;q2=b\r\n",
  // the data starting on the line of "aicc_data="
  inline: "error=0\r\nerror_text=Successful\r\nversion=4.0\r\naicc_data=[Core]\r\nStudent_ID=S2\r\n" +
      "Student_Name=Roe, Rick\r\nLesson_Location=page7\r\nCredit=N\r\nLesson_Status=P\r\nScore=70\r\n" +
      "Time=00:01:00\r\nLesson_Mode=B\r\n[Core_Lesson]\r\nline one\r\nline two\r\n\r\n",
  refused: "error=3\r\nerror_text=Invalid Session ID\r\n",
  nocors: "error=0\r\nerror_text=Successful\r\nversion=4.0\r\naicc_data=[Core]\r\nStudent_ID=S3\r\n"
};

function startHacpServer() {
  const server = http.createServer((req, res) => {
    let body = "";
    req.on("data", (chunk) => { body += chunk; });
    req.on("end", () => {
      const cors = { "Access-Control-Allow-Origin": "*", "Content-Type": "text/plain" };
      if (req.method === "OPTIONS") {
        res.writeHead(204, Object.assign(cors, { "Access-Control-Allow-Headers": "Content-Type" }));
        res.end();
        return;
      }
      const form = new URLSearchParams(body);
      const command = String(form.get("command") || "").toLowerCase();
      const sid = form.get("session_id") || "";
      logHacp({ sid, command, version: form.get("version"), data: form.get("AICC_Data") || "" });
      const answer = command === "getparam" ? (getParamAnswers[sid] || getParamAnswers.refused)
                                            : "error=0\r\nerror_text=Successful\r\n";
      // The PutParam answer takes a while, so a request sent without waiting for it would overtake it.
      const delay = command === "putparam" ? 300 : 0;
      setTimeout(() => {
        logHacp({ sid, answered: command });
        // A system that does not let pages of other origins read its answers.
        if (sid === "nocors") delete cors["Access-Control-Allow-Origin"];
        res.writeHead(200, cors);
        res.end(answer);
      }, delay);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

function encodePath(relative) {
  return "/" + relative.split("/").map(encodeURIComponent).join("/");
}

// A page whose every wait (navigation included) has the one limit.
async function newPage(browser) {
  const page = await browser.newPage();
  page.setDefaultTimeout(WAIT);
  page.setDefaultNavigationTimeout(WAIT);
  return page;
}

async function bridgeFrame(page, name) {
  const handle = await waitingFor("the frame " + name, page.waitForSelector("iframe[name=\"" + name + "\"]"));
  const frame = await handle.contentFrame();
  await waitingFor("the page's bridge functions in " + name,
                   frame.waitForFunction(() => typeof zvLmsStart === "function"));
  return frame;
}

// Calls [function, ...arguments] in the frame in order; answers the list of results.
function callAll(frame, calls) {
  return frame.evaluate((list) => list.map((c) => String(window[c[0]].apply(window, c.slice(1)))), calls);
}

const scormCalls = {
  "1.2": [
    ["zvLmsKind"], ["zvLmsStart"], ["zvLmsGet", "cmi.core.lesson_status"],
    ["zvLmsSet", "cmi.core.score.raw", "80"], ["zvLmsSet", "cmi.core.score.min", "0"],
    ["zvLmsSet", "cmi.core.score.max", "100"], ["zvLmsSet", "cmi.core.lesson_status", "passed"],
    ["zvLmsSet", "cmi.core.session_time", "0000:01:05"], ["zvLmsSet", "cmi.suspend_data", "q1=a"],
    ["zvLmsSet", "cmi.interactions.0.id", "q1"], ["zvLmsSet", "cmi.interactions.0.type", "choice"],
    ["zvLmsSet", "cmi.interactions.0.student_response", "a"], ["zvLmsSet", "cmi.interactions.0.result", "correct"],
    ["zvLmsSet", "cmi.interactions.0.weighting", "1"],
    ["zvLmsSet", "cmi.core.score.raw", "high"], ["zvLmsError"],
    ["zvLmsCommit"], ["zvLmsFinish"], ["zvLmsFinish"]
  ],
  "2004": [
    ["zvLmsKind"], ["zvLmsStart"], ["zvLmsGet", "cmi.completion_status"],
    ["zvLmsSet", "cmi.score.raw", "80"], ["zvLmsSet", "cmi.score.min", "0"], ["zvLmsSet", "cmi.score.max", "100"],
    ["zvLmsSet", "cmi.score.scaled", "0.8"], ["zvLmsSet", "cmi.success_status", "passed"],
    ["zvLmsSet", "cmi.completion_status", "completed"], ["zvLmsSet", "cmi.session_time", "PT1M5S"],
    ["zvLmsSet", "cmi.suspend_data", "q1=a"],
    ["zvLmsSet", "cmi.interactions.0.id", "q1"], ["zvLmsSet", "cmi.interactions.0.type", "choice"],
    ["zvLmsSet", "cmi.interactions.0.learner_response", "a"], ["zvLmsSet", "cmi.interactions.0.result", "correct"],
    ["zvLmsSet", "cmi.interactions.0.weighting", "1"],
    ["zvLmsSet", "cmi.score.scaled", "2"], ["zvLmsError"],
    ["zvLmsCommit"], ["zvLmsFinish"], ["zvLmsFinish"]
  ]
};

const aiccCalls = [
  ["zvLmsKind"], ["zvLmsStart"], ["zvLmsGet", "cmi.core.student_id"], ["zvLmsGet", "cmi.core.student_name"],
  ["zvLmsGet", "cmi.core.lesson_location"], ["zvLmsGet", "cmi.core.lesson_status"],
  ["zvLmsGet", "cmi.core.score.raw"], ["zvLmsGet", "cmi.core.credit"], ["zvLmsGet", "cmi.core.lesson_mode"],
  ["zvLmsGet", "cmi.suspend_data"],
  ["zvLmsSet", "cmi.core.score.raw", "90"], ["zvLmsSet", "cmi.core.lesson_status", "passed"],
  ["zvLmsSet", "cmi.core.session_time", "00:02:00"], ["zvLmsCommit"],
  ["zvLmsSet", "cmi.suspend_data", "x=1"], ["zvLmsFinish"], ["zvLmsFinish"]
];

async function runScorm(browser, origin, s) {
  const page = await newPage(browser);
  try {
    await waitingFor("the run-time's page to load", page.goto(origin + "/_lms/harness.html?v=" + s.version + "&page=" +
                                                              encodeURIComponent(encodePath(s.page))));
    const frame = await bridgeFrame(page, "course");
    print(s.name + ".results", await callAll(frame, scormCalls[s.version]));
    print(s.name + ".calls", await page.evaluate(() => window.zvLog));
    // What the run-time holds once the course has finished.
    print(s.name + ".stored", await page.evaluate((v12) => {
      // Through the run-time's own serialisation, which also reads elements the course may only write.
      const cmi = JSON.parse(JSON.stringify((v12 ? window.API : window.API_1484_11).cmi));
      const interaction = cmi.interactions["0"] || {};
      return v12 ? [cmi.core.score.raw, cmi.core.lesson_status, cmi.suspend_data, interaction.id, interaction.result]
                 : [cmi.score.raw, cmi.score.scaled, cmi.success_status, cmi.completion_status, cmi.suspend_data,
                    interaction.id, interaction.result];
    }, s.version === "1.2"));
  } catch (e) {
    print(s.name + ".failure", String(e));
  }
  await page.close();
}

async function runAicc(browser, origin, lms, sid) {
  const page = await newPage(browser);
  try {
    await waitingFor("the course page to load", page.goto(origin + encodePath(config.aicc.page) + "?aicc_sid=" + sid +
                                                          "&aicc_url=" + encodeURIComponent(lms)));
    print("aicc." + sid + ".title", await page.title());
    const frame = await bridgeFrame(page, "zvquiz");
    const calls = sid === "refused" || sid === "nocors"
        ? [["zvLmsStart"], ["zvLmsError"], ["zvLmsSet", "cmi.core.score.raw", "1"], ["zvLmsCommit"], ["zvLmsFinish"]]
        : aiccCalls;
    print("aicc." + sid + ".results", await callAll(frame, calls));
  } catch (e) {
    print("aicc." + sid + ".failure", String(e));
  }
  await page.close();
  const log = hacpLog.filter((entry) => entry.sid === sid);
  print("aicc." + sid + ".sequence", log.map((e) => e.answered ? "answered " + e.answered : e.command));
  print("aicc." + sid + ".versions", log.filter((e) => e.command).map((e) => e.version));
  print("aicc." + sid + ".puts", log.filter((e) => e.command === "putparam").map((e) => e.data));
}

// The real player in an AICC course: the test clicks through the quiz in the emulator at the stage positions
// the player traces, until it has reported its result; then the system's log tells what arrived in which order.
// With no clicks the run ends on the first question, and tells what the page showed the learner there.
// PLAYER: { page, sid (the session, as in getParamAnswers; "split" when left out), start: [x, y] (the
//           introduction's Start button), clicks: [element names in turn] }
async function runPlayer(browser, origin, lms, p) {
  const page = await newPage(browser);
  const sid = p.sid || "split";
  try {
    await waitingFor("the course page to load",
                     page.goto(origin + encodePath(p.page) + "?aicc_sid=" + sid + "&aicc_url=" + encodeURIComponent(lms)));
    await page.bringToFront();
    const frame = await bridgeFrame(page, "zvquiz");
    const selector = "ruffle-object, ruffle-embed, ruffle-player";
    // The emulator keeps a trace observer only once its instance exists: an observer given while the module
    // is still compiling is dropped without a word (on a loaded machine that can take many seconds after the
    // element appears), and every trace after it is lost. The instance exists once the movie's header has
    // arrived (readyState Loaded); the observer is set in the same turn of the page that sees it.
    await waitingFor("the emulator to load the movie", frame.waitForFunction((sel) => {
      const e = document.querySelector(sel);
      if (!(e && e.ruffle && e.ruffle() && e.ruffle().readyState === 2)) return false;
      window.zvTraces = [];
      e.ruffle().traceObserver = (t) => window.zvTraces.push(String(t));
      return true;
    }, selector));
    const box = await (await frame.$(selector)).boundingBox();
    // Whether the emulator shows the hand cursor, as it does once it has seen the pointer over a button.
    const hand = (want) => frame.waitForFunction(([sel, want]) => {
      const e = document.querySelector(sel);
      const shown = [e, ...e.shadowRoot.querySelectorAll("*")].some((n) => n.style && n.style.cursor === "pointer");
      return shown === want;
    }, [selector, want], { polling: 50 });
    const click = async (x, y) => {
      // A press counts only once the emulator has seen the pointer arrive over the button on an earlier frame:
      // the pointer leaves for the page's corner first, so the hand seen is that of this button.
      await page.mouse.move(box.x + 1, box.y + 1);
      await waitingFor("the emulator to see the pointer leave the buttons", hand(false));
      await page.mouse.move(box.x + x, box.y + y);
      await waitingFor("the emulator to see the pointer over the button at " + x + ", " + y, hand(true));
      await page.mouse.down();
      await page.mouse.up();
    };
    const trace = async (text) => (await waitingFor("the trace " + JSON.stringify(text), frame.waitForFunction(
        (t) => window.zvTraces.find((x) => x.includes(t)) || null, text, { polling: 100 }))).jsonValue();
    // The introduction shows until Start is pressed; one press starts the quiz.
    await waitingFor("the introduction page", frame.waitForFunction((sel) => {
      const e = document.querySelector(sel);
      try {
        return typeof e.zvGetVariable === "function" && e.zvGetVariable("zvPage") === "intro";
      } catch (x) {
        return false;
      }
    }, selector, { polling: 100 }));
    await click(p.start[0], p.start[1]);
    await trace("zvplayer:page question");
    await trace("zvplayer:settled");
    // The notice the page lays over the movie, as the learner sees it on the first question.
    print("player.notice", await frame.evaluate(() => {
      const notice = document.getElementById("zvnotice");
      return notice && notice.getBoundingClientRect().height > 0 ? notice.innerText : "";
    }));
    for (const name of p.clicks) {
      const at = (await trace("zvplayer:at " + name + " ")).split(" ");
      await click(+at[2], +at[3]);
    }
    if (p.clicks.length) {
      const result = await trace("zvplayer:result ");
      if (result.includes("result sent")) {
        // ExitAU follows the result's last PutParam.
        await waitingFor("ExitAU", hacpAnswered(sid, "exitau"));
      } else {
        // Not sent: the buttons the finish page offers once it knows.
        print("player.finish", await (await waitingFor("the finish page's buttons", frame.waitForFunction(() => {
          const t = window.zvTraces;
          let k = t.length - 1;
          while (k >= 0 && !t[k].startsWith("zvplayer:page ")) k--;
          const buttons = t.slice(k + 1).filter((x) => x.startsWith("zvplayer:at button:")).map((x) => x.split(" ")[1]);
          return k >= 0 && buttons.length ? buttons : null;
        }, null, { polling: 100 }))).jsonValue());
        // What the learner sees there: the notice the page laid over the movie at the start, if it still shows.
        print("player.finishnotice", await frame.evaluate(() => {
          const notice = document.getElementById("zvnotice");
          return notice && notice.getBoundingClientRect().height > 0 ? notice.innerText : "";
        }));
        // A picture of the finish page for a person to look at, when asked for.
        if (process.env.ZV_COURSE_FINISH_SHOT) await page.screenshot({ path: process.env.ZV_COURSE_FINISH_SHOT });
      }
    }
  } catch (e) {
    print("player.failure", String(e));
  }
  try {
    const frame = page.frame({ name: "zvquiz" });
    print("player.traces", await frame.evaluate(() => window.zvTraces.filter((t) => !t.startsWith("zvplayer:at "))));
  } catch (e) {
    print("player.traces", []);
  }
  await page.close();
  const log = hacpLog.filter((entry) => entry.sid === sid);
  print("player.sequence", log.map((e) => e.answered ? "answered " + e.answered : e.command));
  print("player.puts", log.filter((e) => e.command === "putparam").map((e) => e.data));
}

async function runPage(browser, origin, p) {
  const page = await newPage(browser);
  const failed = [];
  const loaded = [];
  page.on("response", (r) => {
    if (r.status() >= 400) failed.push(r.status() + " " + r.url());
    else loaded.push(decodeURIComponent(new URL(r.url()).pathname));
  });
  page.on("requestfailed", (r) => failed.push("failed " + r.url()));
  // A browser without the WebAssembly extensions: every feature probe of the emulator answers no.
  if (p.noExtensions) await page.addInitScript(() => { WebAssembly.validate = () => false; });
  // The emulator takes the movie over, fetches its module, the font movie when the page lists one, and then
  // the movie.
  let movieFetched;
  const movie = new Promise((resolve) => { movieFetched = resolve; });
  page.on("response", (r) => {
    const path = new URL(r.url()).pathname;
    if (/\.swf$/.test(path) && !path.endsWith("/devicefonts.swf")) movieFetched();
  });
  try {
    await waitingFor("the page to load and its network to fall quiet",
                     page.goto(origin + encodePath(p.page) + (p.charset ? "?charset=" + encodeURIComponent(p.charset) : ""),
                                { waitUntil: "networkidle" }));
    await waitingFor("the emulator to take the movie element over", page.waitForFunction(
        () => document.querySelector("ruffle-object, ruffle-embed, ruffle-player")));
    await waitingFor("the emulator to fetch the movie", within(movie, "request for the movie"));
    print("page." + p.name + ".title", await page.title());
    print("page." + p.name + ".player", await page.evaluate(() =>
        document.querySelectorAll("ruffle-object, ruffle-embed, ruffle-player").length));
    // The movie starts by itself, as in a player, and the page finds it under its id.
    await waitingFor("the movie to play", page.waitForFunction(() => {
      try {
        return !!zvMovie("zvquiz").isPlaying;
      } catch (e) {
        return false;
      }
    }));
    print("page." + p.name + ".playing", true);
  } catch (e) {
    print("page." + p.name + ".failure", String(e));
  }
  print("page." + p.name + ".loaded", loaded);
  print("page." + p.name + ".failed", failed);
  await page.close();
}

async function main() {
  const course = await startCourseServer();
  const hacp = await startHacpServer();
  const origin = "http://127.0.0.1:" + course.address().port;
  const lms = "http://127.0.0.1:" + hacp.address().port + "/hacp";
  // Chromium keeps a socket in its temporary folder, whose path must stay short (a test's own TMPDIR may not).
  const temporary = fs.mkdtempSync("/tmp/zv-course-");
  const browser = await chromium.launch({ executablePath: config.chromium, headless: true, args: ["--no-sandbox"],
                                          env: Object.assign({}, process.env, { TMPDIR: temporary }) });
  try {
    // Every case in a page of its own, a few at a time.
    const cases = [].concat(
        (config.scorm || []).map((s) => () => runScorm(browser, origin, s)),
        (config.aicc ? ["split", "inline", "refused", "nocors"] : []).map((sid) => () => runAicc(browser, origin, lms, sid)),
        (config.pages || []).map((p) => () => runPage(browser, origin, p)),
        config.player ? [() => runPlayer(browser, origin, lms, config.player)] : []);
    const lanes = Array.from({ length: PAGES_AT_ONCE }, async () => {
      while (cases.length) await cases.shift()();
    });
    await Promise.all(lanes);
  } finally {
    await browser.close();
    fs.rmSync(temporary, { recursive: true, force: true });
    course.close();
    hacp.close();
  }
}

main().then(() => process.exit(0), (e) => {
  print("failure", String(e && e.stack || e));
  process.exit(1);
});
