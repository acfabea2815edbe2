// How long the test drivers wait. Every limit a driver gives is one generous enough for an idle machine;
// ZV_TEST_TIME_SCALE (a positive number, 1 when unset) multiplies them all for slow or loaded machines. Each
// wait is measured from the event before it, and one that runs out says what it waited for.
"use strict";

const scale = (() => {
  const value = Number(process.env.ZV_TEST_TIME_SCALE);
  return value > 0 ? value : 1;
})();

// `ms` milliseconds under the machine's scale.
function scaled(ms) {
  return Math.round(ms * scale);
}

// Awaits `promise`; if it fails, the error says what was waited for.
async function waitingFor(what, promise) {
  try {
    return await promise;
  } catch (e) {
    throw new Error("gave up waiting for " + what + ": " + String(e && e.message || e));
  }
}

// Ends this driver, and with it the browser it launched, once the test that started it has gone (ctest ends a
// test at its time limit): a driver left behind would keep loading the machine the next tests run on.
function endWithTest() {
  const test = process.ppid;
  setInterval(() => {
    if (process.ppid !== test) process.exit(3);
  }, 500).unref();
}

module.exports = { scale, scaled, waitingFor, endWithTest };
