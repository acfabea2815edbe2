// Loads published quiz pages in headless Chromium from a server of this script on 127.0.0.1, as a learner's
// browser does on its first visit (empty cache), and prints per page: the bytes fetched and the time until the
// quiz's first screen is drawn (the player has drawn its first page: introduction, login or question), and
// what was fetched by then. The median of several loads.
//
// Usage: node page_load.js TOOLS CHROMIUM ROOT NAME=PAGE... (PAGE relative to ROOT)
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");

const [tools, chromiumPath, root, ...pageArgs] = process.argv.slice(2);
const { chromium } = require(path.join(tools, "node_modules", "playwright-core"));
const RUNS = 5;

const types = {
  ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".swf": "application/x-shockwave-flash", ".xml": "text/xml", ".ttf": "font/ttf", ".jpg": "image/jpeg",
  ".mp3": "audio/mpeg"
};

function startServer() {
  const server = http.createServer((req, res) => {
    let file;
    try {
      file = path.join(root, decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname));
    } catch (e) {
      file = "";
    }
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const body = fs.readFileSync(file);
    res.writeHead(200, { "Content-Type": types[path.extname(file).toLowerCase()] || "application/octet-stream",
                         "Content-Length": body.length });
    res.end(body);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function loadOnce(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const done = [];
  page.on("requestfinished", async (request) => {
    const at = Date.now();
    let bytes = 0;
    try {
      const sizes = await request.sizes();
      bytes = sizes.responseBodySize + sizes.responseHeadersSize;
    } catch (e) {
      bytes = 0;
    }
    done.push({ at, bytes, name: decodeURIComponent(new URL(request.url()).pathname).split("/").pop() });
  });
  const start = Date.now();
  await page.goto(url);
  // The first screen: the player has drawn a page of the quiz.
  await page.waitForFunction(() => {
    const e = document.querySelector("ruffle-object, ruffle-embed, ruffle-player");
    try {
      return !!(e && typeof e.zvGetVariable === "function" && e.zvGetVariable("zvPage"));
    } catch (x) {
      return false;
    }
  }, null, { timeout: 60000, polling: 20 });
  const firstScreen = Date.now();
  // Sizes arrive a little after each request ends.
  await page.waitForTimeout(300);
  const before = done.filter((d) => d.at <= firstScreen);
  await context.close();
  return {
    ms: firstScreen - start,
    bytes: before.reduce((sum, d) => sum + d.bytes, 0),
    files: before.map((d) => d.name).filter((n) => n).sort()
  };
}

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main() {
  const server = await startServer();
  const origin = "http://127.0.0.1:" + server.address().port;
  const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: ["--no-sandbox"] });
  try {
    for (const arg of pageArgs) {
      const [name, page] = arg.split(/=(.*)/s);
      const url = origin + "/" + page.split("/").map(encodeURIComponent).join("/");
      const runs = [];
      for (let i = 0; i < RUNS; i++) runs.push(await loadOnce(browser, url));
      const ms = median(runs.map((r) => r.ms));
      const bytes = median(runs.map((r) => r.bytes));
      console.log(name + ": " + (bytes / 1e6).toFixed(2) + " MB in " + runs[0].files.length + " files before the " +
                  "first screen, drawn after " + ms + " ms (median of " + RUNS + " loads; " +
                  runs.map((r) => r.ms).join(", ") + " ms)");
      console.log("  fetched: " + runs[0].files.join(", "));
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(String(e && e.stack || e));
  process.exit(1);
});
