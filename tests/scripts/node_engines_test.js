// The Node.js range check of scripts/install-deps.sh, against npm's range rules: a wrong answer either
// stops set-up on a machine whose Node.js fits, or lets a tool in that refuses to start later.
"use strict";
const assert = require("assert");
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const script = path.join(__dirname, "..", "..", "scripts", "node-engines.js");
const { satisfies } = require(script);

const cases = [
  // range, version, fits
  [">=18", "18.20.4", true], [">=20", "18.20.4", false], [">=20", "20.0.0", true],
  [">=20.19.0", "20.18.3", false], [">=14.13.1", "14.13.0", false], [">= 14.13.1", "18.0.0", true],
  [">18", "18.20.4", false], [">18", "19.0.0", true], ["<=18", "18.99.0", true], ["<18", "18.0.0", false],
  ["18", "18.1.0", true], ["18.x", "19.0.0", false], ["*", "18.0.0", true], ["", "18.0.0", true],
  ["^14.17.0 || ^16.10.0 || >=17.0.0", "18.20.4", true], ["^14.17.0 || ^16.10.0", "18.20.4", false],
  ["^16.14.0", "16.13.9", false], ["^16.14.0", "16.20.0", true], ["^0.10.3", "0.11.0", false],
  ["~18.2.0", "18.2.9", true], ["~18.2.0", "18.3.0", false], [">=16 <19", "18.20.4", true],
  [">=16 <18", "18.20.4", false], ["16 - 18", "18.20.4", true], ["16 - 18.1", "18.20.4", false],
  ["v18.20.4", "18.20.4", true],
];
for (const [range, version, fits] of cases) {
  assert.strictEqual(satisfies(version, range), fits, `${version} in "${range}"`);
}
assert.strictEqual(satisfies("18.20.4", "latest"), undefined);  // not a range: said so, not guessed

// The whole check over an installed folder: a version other than the pin, and a range that excludes this Node.js.
const folder = fs.mkdtempSync(path.join(os.tmpdir(), "node-engines-"));
const put = (name, manifest) => {
  fs.mkdirSync(path.join(folder, "node_modules", name), { recursive: true });
  fs.writeFileSync(path.join(folder, "node_modules", name, "package.json"), JSON.stringify(manifest));
};
put("fits", { version: "1.0.0", engines: { node: ">=10" } });
put("@scope/plain", { version: "2.0.0" });
put("newer", { version: "3.0.0", engines: { node: ">=999" } });
const run = (...pins) => {
  try {
    return { code: 0, out: execFileSync(process.execPath, [script, folder, ...pins], { encoding: "utf8" }) };
  } catch (e) {
    return { code: e.status, out: e.stdout };
  }
};
assert.deepStrictEqual(run("fits@1.0.0", "@scope/plain@2.0.0"), { code: 0, out: "" });
let r = run("fits@1.0.0", "newer@3.0.0");
assert.strictEqual(r.code, 1);
assert.strictEqual(r.out, `newer 3.0.0 needs Node.js >=999; this machine's Node.js is ${process.versions.node}\n`);
r = run("fits@1.1.0", "absent@1.0.0");
assert.strictEqual(r.code, 1);
assert.match(r.out, /^fits in .* is version 1\.0\.0, not the pinned 1\.1\.0\nabsent 1\.0\.0 is not installed in /);
fs.rmSync(folder, { recursive: true });
console.log("ok");
