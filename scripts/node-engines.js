// Checks npm packages installed by scripts/install-deps.sh against the Node.js that runs this script.
// Usage: node node-engines.js FOLDER NAME@VERSION...
// For each package, FOLDER/node_modules/NAME must hold VERSION, and the Node.js range the package declares in
// its package.json ("engines": {"node": ...}) must allow this Node.js. Prints one line per package that does
// not fit, naming the package, the versions and the range; exits 1 when there is any.
"use strict";
const fs = require("fs");
const path = require("path");

// A version or partial version ("18", "18.2", "18.x", "*") as [major, minor, patch]; missing or wildcard
// parts are null. Pre-release and build tags are ignored: Node.js releases carry none.
function parseVersion(text) {
  const m = /^v?(\d+|[xX*])?(?:\.(\d+|[xX*]))?(?:\.(\d+|[xX*]))?(?:[-+].*)?$/.exec(text.trim());
  if (!m) return undefined;
  const part = (p) => (p === undefined || /[xX*]/.test(p) ? null : Number(p));
  const v = [part(m[1]), part(m[2]), part(m[3])];
  // After the first wildcard everything is a wildcard ("1.x.3" is "1.x").
  const first = v.indexOf(null);
  return first < 0 ? v : v.map((p, i) => (i < first ? p : null));
}

function compare(a, b) {
  for (let i = 0; i < 3; ++i) if (a[i] !== b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// The lowest version a partial version stands for, and the first version above all it stands for.
function low(v) { return v.map((p) => (p === null ? 0 : p)); }
function above(v) {
  const known = v.indexOf(null) < 0 ? 3 : v.indexOf(null);
  if (known === 0) return null;  // "*": no bound
  if (known === 3) return [v[0], v[1], v[2] + 1];
  const out = low(v);
  out[known - 1] += 1;
  for (let i = known; i < 3; ++i) out[i] = 0;
  return out;
}

// One comparator ("", ">=", "<", "^", "~", ...) with its version, as a test of a full version.
function comparator(op, text) {
  const v = parseVersion(text);
  if (!v) return undefined;
  const lo = low(v), hi = above(v);
  const atLeast = (x) => compare(x, lo) >= 0, below = (x) => hi === null || compare(x, hi) < 0;
  switch (op) {
    case "": case "=": return (x) => atLeast(x) && below(x);
    case ">=": return atLeast;
    case ">": return (x) => hi !== null && compare(x, hi) >= 0;
    case "<": return (x) => compare(x, lo) < 0;
    case "<=": return below;
    case "~": {
      const end = v[1] === null ? above([v[0], null, null]) : above([v[0], v[1], null]);
      return (x) => atLeast(x) && (end === null || compare(x, end) < 0);
    }
    case "^": {
      // Up to the next change of the first part that is not zero (or the last part given).
      let keep = v.findIndex((p, i) => p !== 0 || i === 2 || v[i + 1] === null);
      if (keep < 0) keep = 0;
      const end = v[keep] === null ? null : above(v.map((p, i) => (i <= keep ? p : null)));
      return (x) => atLeast(x) && (end === null || compare(x, end) < 0);
    }
    default: return undefined;
  }
}

// Whether a full version satisfies an npm range: alternatives split by "||", each a list of comparators
// that must all hold, or a hyphen range "A - B". Undefined for a range this reader does not understand.
function satisfies(version, range) {
  const x = parseVersion(version);
  if (!x || x.includes(null)) return undefined;
  let understood = true;
  const ok = range.split("||").some((alternative) => {
    const text = alternative.trim();
    const hyphen = /^(\S+)\s+-\s+(\S+)$/.exec(text);
    const tests = hyphen ? [comparator(">=", hyphen[1]), comparator("<=", hyphen[2])]
                         : (text === "" ? [comparator("", "*")]
                                        : text.replace(/(>=|<=|[<>=^~])\s+/g, "$1").split(/\s+/).map((c) => {
                                            const m = /^(>=|<=|[<>=^~]?)(.*)$/.exec(c);
                                            return comparator(m[1], m[2]);
                                          }));
    if (tests.some((t) => t === undefined)) {
      understood = false;
      return false;
    }
    return tests.every((t) => t(x));
  });
  return ok ? true : (understood ? false : undefined);
}

function main(args) {
  const [folder, ...pinned] = args;
  const node = process.versions.node;
  let failures = 0;
  for (const pin of pinned) {
    const at = pin.lastIndexOf("@");
    const name = pin.slice(0, at), wanted = pin.slice(at + 1);
    let manifest;
    try {
      manifest = JSON.parse(fs.readFileSync(path.join(folder, "node_modules", name, "package.json"), "utf8"));
    } catch (e) {
      console.log(`${name} ${wanted} is not installed in ${folder}`);
      ++failures;
      continue;
    }
    if (manifest.version !== wanted) {
      console.log(`${name} in ${folder} is version ${manifest.version}, not the pinned ${wanted}`);
      ++failures;
      continue;
    }
    const range = manifest.engines && typeof manifest.engines.node === "string" ? manifest.engines.node : "";
    if (range === "") continue;  // no Node.js range declared
    const fits = satisfies(node, range);
    if (fits === true) continue;
    console.log(fits === false
                    ? `${name} ${wanted} needs Node.js ${range}; this machine's Node.js is ${node}`
                    : `${name} ${wanted} declares the Node.js range "${range}", which this check cannot read ` +
                          `(this machine's Node.js is ${node})`);
    ++failures;
  }
  return failures === 0 ? 0 : 1;
}

if (require.main === module) process.exit(main(process.argv.slice(2)));
module.exports = { satisfies };
