// Opens the browser preview's address in headless Chromium, as the author's browser would, and prints what
// happened as lines "key=JSON value": whether the emulator took over the page and loaded the movie, the
// page's console errors, and the status of requests outside what the preview serves.
//
// Usage: node browser_preview_driver.js TOOLS CHROMIUM ADDRESS
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const { endWithTest, scaled } = require(path.join(__dirname, "..", "test_time.js"));

endWithTest();

const [tools, executable, address] = process.argv.slice(2);
const { chromium } = require(path.join(tools, "node_modules", "playwright-core"));

function print(key, value) {
  process.stdout.write(key + "=" + JSON.stringify(value) + "\n");
}

function status(url) {
  return new Promise((resolve) => {
    http.get(url, (res) => { res.resume(); resolve(res.statusCode); }).on("error", () => resolve(0));
  });
}

(async () => {
  const url = new URL(address);
  const token = url.pathname.split("/")[1];
  print("without_token", await status(url.origin + "/" + path.posix.basename(url.pathname)));
  // The token with its first character changed (to another one than it has).
  const wrong = (token[0] === "0" ? "1" : "0") + token.slice(1);
  print("wrong_token", await status(url.origin + "/" + wrong + "/" + path.posix.basename(url.pathname)));
  print("outside", await status(url.origin + "/" + token + "/..%2F..%2Fquiz.xml"));
  print("outside_plain", await status(url.origin + "/" + token + "/../quiz.xml"));

  // Chromium keeps a socket in its temporary folder, whose path must stay short (a test's own TMPDIR may not).
  const temporary = fs.mkdtempSync("/tmp/zv-preview-");
  const browser = await chromium.launch({ executablePath: executable, headless: true, args: ["--no-sandbox"],
                                          env: Object.assign({}, process.env, { TMPDIR: temporary }) });
  try {
    const page = await browser.newPage();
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
    // A picture of the page for a person to look at, when asked for.
    if (process.env.ZV_BROWSER_PREVIEW_SHOT) {
      await page.waitForTimeout(3000);
      await page.screenshot({ path: process.env.ZV_BROWSER_PREVIEW_SHOT });
    }
    print("errors", errors);
  } finally {
    await browser.close();
    fs.rmSync(temporary, { recursive: true, force: true });
  }
})().catch((e) => { print("failure", String(e && e.stack || e)); process.exit(1); });
