// Opens the browser preview's address in headless Chromium, as the author's browser would, and prints what
// happened as lines "key=JSON value": whether the emulator took over the page and loaded the movie, the
// page's console errors, the address the page ended at, the session cookie the server set, and the
// status of further requests made outside the browser, with and without that cookie.
//
// Usage: node browser_preview_driver.js TOOLS CHROMIUM ADDRESS [PATH...]
// Each PATH (relative to the server's root, percent-encoded) is fetched with the browser's cookie; its
// status and Content-Length are printed as "status:PATH" and "length:PATH".
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const { endWithTest, scaled } = require(path.join(__dirname, "..", "test_time.js"));

endWithTest();

const [tools, executable, address, ...probes] = process.argv.slice(2);
const { chromium } = require(path.join(tools, "node_modules", "playwright-core"));

function print(key, value) {
  process.stdout.write(key + "=" + JSON.stringify(value) + "\n");
}

// An HTTP request outside the browser for a path sent as it stands (not normalised): status and Content-Length.
function request(origin, rawPath, { method = "GET", cookie } = {}) {
  return new Promise((resolve) => {
    const headers = cookie ? { Cookie: cookie } : {};
    const { hostname, port } = new URL(origin);
    http.request({ hostname, port, path: rawPath, method, headers }, (res) => {
      res.resume();
      resolve({ status: res.statusCode, length: res.headers["content-length"] });
    }).on("error", () => resolve({ status: 0 })).end();
  });
}

(async () => {
  const url = new URL(address);
  const token = url.pathname.split("/")[1];
  // Chromium keeps a socket in its temporary folder, whose path must stay short (a test's own TMPDIR may not).
  const temporary = fs.mkdtempSync("/tmp/zv-preview-");
  const browser = await chromium.launch({ executablePath: executable, headless: true, args: ["--no-sandbox"],
                                          env: Object.assign({}, process.env, { TMPDIR: temporary }) });
  try {
    const context = await browser.newContext();
    const page = await context.newPage();
    const errors = [];
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    page.on("pageerror", (e) => errors.push(String(e)));
    // The emulator alone can take most of a minute to start on a loaded machine.
    const wait = scaled(90000);
    await page.goto(address, { timeout: wait });
    // The emulator replaces the page's movie element with its player, which loads the movie.
    const state = await page.waitForFunction(() => {
      const p = document.querySelector("ruffle-player, ruffle-object, ruffle-embed");
      return p && p.readyState === 2 && p.metadata ? { width: p.metadata.width, height: p.metadata.height } : null;
    }, null, { timeout: wait }).then((h) => h.jsonValue(), (e) => {
      print("movie_failure", "gave up after " + wait + " ms waiting for the emulator to load the movie: " + e.message);
      return null;
    });
    print("movie", state);
    print("landed", page.url());
    // A picture of the page for a person to look at, when asked for.
    if (process.env.ZV_BROWSER_PREVIEW_SHOT) {
      // The movie has loaded (above); two more frames of the page put what it drew on the screen.
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      await page.screenshot({ path: process.env.ZV_BROWSER_PREVIEW_SHOT });
    }
    print("errors", errors);

    const cookies = await context.cookies();
    print("cookies", cookies.map((c) => ({ name: c.name, path: c.path, httpOnly: c.httpOnly, sameSite: c.sameSite })));
    const cookie = cookies.map((c) => c.name + "=" + c.value).join("; ");
    const landed = new URL(page.url());
    // The handed-out address a second time, as another local user would, and the page without the cookie.
    const origin = url.origin;
    print("token_again", (await request(origin, url.pathname)).status);
    print("without_cookie", (await request(origin, landed.pathname)).status);
    const head = await request(origin, landed.pathname, { method: "HEAD", cookie });
    print("page_head", head.status);
    print("page_head_length", head.length);
    // The token with its first character changed (to another one than it has).
    const wrong = (token[0] === "0" ? "1" : "0") + token.slice(1);
    print("wrong_token", (await request(origin, "/" + wrong + landed.pathname, { cookie })).status);
    print("outside", (await request(origin, "/..%2Fquiz.xml", { cookie })).status);
    print("outside_plain", (await request(origin, "/../quiz.xml", { cookie })).status);
    for (const probe of probes) {
      const answer = await request(origin, "/" + probe, { cookie });
      print("status:" + probe, answer.status);
      print("length:" + probe, answer.length);
    }
  } finally {
    await browser.close();
    fs.rmSync(temporary, { recursive: true, force: true });
  }
})().catch((e) => { print("failure", String(e && e.stack || e)); process.exit(1); });
