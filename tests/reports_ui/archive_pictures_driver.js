// Opens a saved web archive in headless Chromium, as an author opening the ".mht" file would, and prints one
// line "pictures=JSON": for every picture of the page its address, whether it loaded and its natural size.
//
// Usage: node archive_pictures_driver.js TOOLS_DIR CHROMIUM ARCHIVE
"use strict";

const fs = require("fs");
const path = require("path");
const { endWithTest, scaled, waitingFor } = require(path.join(__dirname, "..", "test_time.js"));

endWithTest();

const [tools, executablePath, archive] = process.argv.slice(2);
const { chromium } = require(path.join(tools, "node_modules", "playwright-core"));

(async () => {
  // Chromium keeps a socket in its temporary folder, whose path must stay short (a test's own TMPDIR may not).
  const temporary = fs.mkdtempSync("/tmp/zv-archive-");
  const browser = await chromium.launch({ executablePath, args: ["--no-sandbox"],
                                          env: Object.assign({}, process.env, { TMPDIR: temporary }) });
  try {
    const page = await browser.newPage();
    await waitingFor("the archive to load",
                     page.goto("file://" + path.resolve(archive), { waitUntil: "load", timeout: scaled(60000) }));
    const pictures = await page.evaluate(() => Array.from(document.images).map((i) => ({
      src: i.getAttribute("src"), complete: i.complete, width: i.naturalWidth, height: i.naturalHeight
    })));
    process.stdout.write("pictures=" + JSON.stringify(pictures) + "\n");
  } finally {
    await browser.close();
    fs.rmSync(temporary, { recursive: true, force: true });
  }
})().catch((e) => {
  process.stdout.write("failure=" + JSON.stringify(String(e)) + "\n");
  process.exit(1);
});
