// The movie script compiler: small programs compiled, played in the emulator, and their traces compared with
// what the language's rules give; and compile errors that name the line at fault.
#include "depot/generator/script/script_compiler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "swf/swf_control.h"
#include "tests/depot/movie_run.h"
#include "tests/swf/swf_test_support.h"

namespace {

// One test program: its name labels its traces and is the script name given to the compiler, and
// its source is compiled as one action record.
struct Program {
  const char* name;
  const char* source;
  // The traces the program must print, in order; the test appends "(end)" before comparing, so a
  // program that stops early fails on the missing marker.
  std::vector<std::string> expected;
};

// Each entry's expected list holds the results that the language's rules give for each trace call
// in its source. The emulator must print exactly these strings.
const std::vector<Program> kPrograms = {
    {"arithmetic",
     R"(trace(1 + 2 * 3); trace(7 % 3); trace(-7 % 3); trace(10 / 4); trace(1 / 0); trace(-1 / 0);
        trace(0.1 + 0.2); trace(2147483647 + 1); trace(0x10); trace(1e21); trace(-(3));)",
     {"7", "1", "-1", "2.5", "Infinity", "-Infinity", "0.3", "2147483648", "16", "1e+21", "-3"}},
    {"conversions",
     R"(trace(5 - "2"); trace("5" + 2); trace("3" * "4"); trace("a" + null); trace("a" + undefined);
        trace(isNaN(undefined + 1)); trace(isNaN(Number("x"))); trace(+"12" + 1); trace(typeof (1 + ""));)",
     {"3", "52", "12", "anull", "aundefined", "true", "true", "13", "string"}},
    {"bits",
     R"(trace(5 & 3); trace(5 | 3); trace(5 ^ 3); trace(~5); trace(1 << 4); trace(-16 >> 2); trace(-1 >>> 28);
        var b = 6; b &= 3; trace(b); b <<= 3; trace(b);)",
     {"1", "7", "6", "-6", "16", "-4", "15", "2", "16"}},
    {"strings",
     R"(trace("abc".length); trace("Hello".toUpperCase()); trace("a,b,c".split(",").length);
        trace("abcdef".substr(2, 3)); trace("10" < "9"); trace(10 < 9); trace("10" == 10); trace("10" === 10);
        trace(null == undefined); trace(null === undefined); trace('q"q' + "\u00e9\x41"); trace("tab\tend");
        var s = "x"; s += 1; s += 2; trace(s);)",
     {"3", "HELLO", "3", "cde", "true", "false", "true", "false", "true", "false",
      "q\"q\xC3\xA9"
      "A",
      "tab\tend", "x12"}},
    {"comparisons",
     R"(trace(2 <= 2); trace(3 >= 4); trace(2 > 1); trace(1 != 1); trace(1 !== "1"); trace(!"");
        trace(5 > 3 ? "big" : "small"); trace(0 || "default"); trace(1 && "yes"); trace(null && 1);)",
     {"true", "false", "true", "false", "true", "true", "big", "default", "yes", "null"}},
    {"short_circuit",
     R"(var called = 0; function side() { called++; return true; }
        false && side(); true || side(); trace(called); true && side(); trace(called);)",
     {"0", "1"}},
    {"scoping",
     R"(var x = "top"; function f() { var x = "local"; return x; } trace(f()); trace(x);
        function g() { y = 5; } g(); trace(y);
        function h(x) { x = x + 1; return x; } trace(h(1)); trace(x);
        trace(later(2)); function later(n) { return n * 10; }
        function k() { v = 1; var v; return typeof v; } trace(k()); trace(typeof v);
        function k2() { w = 1; var w; var get = function() { return w; }; return get(); } trace(k2());
        trace(typeof w);)",
     {"local", "top", "5", "2", "top", "20", "number", "undefined", "1", "undefined"}},
    {"closures",
     R"(function counter() { var n = 0; return function() { n++; return n; }; }
        var c = counter(); c(); trace(c()); var d = counter(); trace(d()); trace(c());
        function adder(a) { return function(b) { return a + b; }; } trace(adder(3)(4));
        var fs = []; for (var i = 0; i < 3; i++) { fs.push(function() { return i; }); } trace(fs[0]());
        var o = {v: 4, get: function() { return this.v; }}; trace(o.get());
        function count() { return arguments.length; } trace(count(1, 2, 3));
        function outer() { var t = "in"; function inner() { return t + "ner"; } return inner(); } trace(outer());)",
     {"2", "1", "3", "7", "3", "4", "3", "inner"}},
    {"loops",
     R"(var s = ""; for (var i = 0; i < 10; i++) { if (i == 2) continue; if (i == 5) break; s += i; } trace(s);
        var n = 0; do { n++; if (n == 2) continue; } while (n < 3); trace(n);
        var m = 0; while (m < 100) { m += 7; } trace(m);
        var pairs = ""; for (var a = 0; a < 3; a++) { for (var b = 0; b < 3; b++) { if (b > a) break; pairs += a + "" + b + " "; } }
        trace(pairs);
        function local() { var t = 0; for (var j = 0; j < 5; j++) { if (j % 2) continue; t += j; } return t; }
        trace(local());)",
     {"0134", "3", "105", "00 10 11 20 21 22 ", "6"}},
    {"for_in",
     R"(var o = {a: 1, b: 2, c: 3}; var t = 0; for (var k in o) t += o[k]; trace(t);
        var count = 0; for (k in o) { count++; break; } trace(count);
        function firstKey(x) { for (var p in x) { return "found " + x[p]; } return "none"; }
        trace(firstKey({q: 9})); trace(firstKey({}));
        function nested() { var r = 0; var outer = {a: 1, b: 1}; for (var p in outer) { for (var q in outer) { r++; break; } } return r; }
        trace(nested());
        var after = [1, 2, 3]; trace(after.length);)",
     {"6", "1", "found 9", "none", "2", "3"}},
    {"switch",
     R"(function sw(v) { switch (v) { case 1: return "one"; case "1": return "string one"; case 2: case 3: return "two or three"; default: return "other"; } }
        trace(sw(1)); trace(sw("1")); trace(sw(3)); trace(sw(9));
        var log = ""; switch (2) { case 1: log += "a"; case 2: log += "b"; case 3: log += "c"; break; case 4: log += "d"; } trace(log);
        var hits = 0; for (var i = 0; i < 4; i++) { switch (i) { case 1: continue; default: hits++; } } trace(hits);)",
     {"one", "string one", "two or three", "other", "bc", "3"}},
    {"objects",
     R"(var o = new Object(); o.a = 1; o["b"] = 2; trace(o.a + o.b); delete o.a; trace(o.a); trace(typeof o);
        trace({p: {q: "deep"}}.p.q);
        function Pt(x) { this.x = x; } Pt.prototype.twice = function() { return this.x * 2; };
        var p = new Pt(21); trace(p.twice()); trace(p instanceof Pt);
        o.n = 1; o.n += 4; trace(o.n); o.n++; trace(o.n); trace(o.n++); trace(o.n);
        var key = "n"; o[key] *= 2; trace(o.n); trace(++o[key]);
        var lib = {make: Pt}; var q = new lib.make(5); trace(q.x);
        var chain = o.z = 8; trace(chain + o.z);)",
     {"3", "undefined", "object", "deep", "42", "true", "5", "6", "6", "7", "14", "15", "5", "16"}},
    {"arrays",
     R"(var a = [3, 1, 2]; trace(a.length); a.push(4); trace(a.join("-")); a.sort(); trace(a); trace(a[0]);
        trace([].length); trace([1, [2, 3]][1][0]); trace(new Array(3).length); a[a.length] = 9; trace(a.length);)",
     {"3", "3-1-2-4", "1,2,3,4", "1", "0", "2", "3", "5"}},
    {"increments",
     R"(var i = 5; trace(i++); trace(i); trace(--i); trace(i);
        function f() { var j = 1; var k = j++ + ++j; return j + "," + k; } trace(f());)",
     {"5", "6", "5", "5", "3,4"}},
    {"exceptions",
     R"(try { throw "boom"; } catch (e) { trace("caught " + e); }
        try { trace("a"); } finally { trace("b"); }
        function thrower() { throw {code: 7}; } try { thrower(); } catch (err) { trace(err.code); }
        function safe() { try { throw "x"; } catch (e2) { return "got " + e2; } } trace(safe());
        try { try { throw 1; } catch (inner) { throw inner + 1; } } catch (outer) { trace(outer); }
        trace("end");)",
     {"caught boom", "a", "b", "7", "got x", "2", "end"}},
};

// One clip per program, so each runs on a timeline of its own; markers split the traces.
std::string ProgramsMovie() {
  // Built up tag by tag, then serialized once by BuildFile at the end of ProgramsMovie.
  zv::FObjCollection movie;
  movie.Version = 8;
  movie.Add(std::make_unique<zv::FCTFileAttributes>(0));
  // Each clip goes on a depth of its own, counting up from 1, so no placement replaces an earlier
  // clip.
  std::uint16_t depth = 1;
  for (const Program& p : kPrograms) {
    auto sprite = std::make_unique<zv::FDTSprite>();
    // Three action records per clip: a start marker naming the program, the program itself, then
    // an end marker. Each is compiled on its own, so a program that stops part-way still lets the
    // end marker run, and the missing traces show up.
    for (const std::string& source :
         {std::string("trace('<<") + p.name + "');", std::string(p.source), std::string("trace('>>') ;")}) {
      auto action = std::make_unique<zv::FCTDoAction>();
      // The program name is passed as the script name, so compile errors in one program point at
      // that program.
      action->AddAction(zv::script::CompileScriptRecord(source, p.name));
      sprite->AddTag(std::move(action));
    }
    // Ends the clip's only frame, so its actions run when the frame plays.
    sprite->AddTag(std::make_unique<zv::FCTShowFrame>());
    // The id is read before the sprite is moved into the collection, because the pointer is empty
    // after the move.
    const std::uint16_t id = sprite->CharacterId();
    movie.Add(std::move(sprite));
    // Places the clip on the main timeline at its own depth with an identity matrix.
    movie.Add(std::make_unique<zv::FCTPlaceObject2>(false, false, true, false, depth++, id,
                                                    zv::FMatrix::CreateIdentity(), nullptr, 0, "", 0));
  }
  // Once every clip has run its frame: the end of the run.
  auto done = std::make_unique<zv::FCTDoAction>();
  // The counter delays the end marker until the second enter-frame event, so the clips placed
  // above have had their frames run before "#done" is traced.
  done->AddAction(zv::script::CompileScriptRecord(
      "var frames = 0; this.onEnterFrame = function() { if (++frames == 2) trace('#done'); };", "done"));
  movie.Add(std::move(done));
  movie.Add(std::make_unique<zv::FCTShowFrame>());
  // Stage size is given in twips, 20 per pixel, so this is a 100 by 100 pixel stage at 30 frames
  // per second.
  return movie.BuildFile(100 * 20, 100 * 20, 30, false);
}

// Builds the movie, plays it until the end marker, splits the traces by program and compares each
// program's traces with its list.
TEST(ScriptCompiler, ProgramsTraceWhatTheLanguageRulesGive) {
  const std::string bytes = ProgramsMovie();
  // Checked before the runner test, so the parse check still runs in builds that skip playback.
  ZV_EXPECT_INDEPENDENT_PARSE(bytes);
  if (!zv::testing::MovieRunnerAvailable()) GTEST_SKIP() << "no emulator runner in this build";
  // The directory name includes the process id, so runs of the test at the same time write to
  // different files.
  const auto dir = std::filesystem::temp_directory_path() / ("zv_script_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  zv::WriteFileAtomic(dir / "programs.swf", bytes);
  zv::testing::MovieRunOptions options;
  options.movie = dir / "programs.swf";
  // Playback stops once this trace appears; the test then expects the exit reason "done".
  options.until = "#done";
  const auto run = zv::testing::RunMovie(options);
  // Removed before the assertion, so a failed run leaves no directory behind.
  std::filesystem::remove_all(dir);
  // Any other exit means the run never reached "#done"; the runner's output is printed to help
  // find the cause.
  ASSERT_EQ(run.exit, "done") << run.output;

  // Traces grouped by program name, in the order they were printed.
  std::map<std::string, std::vector<std::string>> traced;
  std::string current;
  for (const std::string& t : run.traces) {
    // Prefix test: rfind from position 0 matches only at the start. For example, "<<loops" sets
    // current to "loops".
    if (t.rfind("<<", 0) == 0) {
      current = t.substr(2);
    } else if (t == ">>") {
      // Records the end marker and closes the group, so traces printed after it are not counted
      // against this program.
      traced[current].push_back("(end)");
      current.clear();
    } else if (!current.empty()) {
      traced[current].push_back(t);
    }
  }
  for (const Program& p : kPrograms) {
    // A copy, so the shared table is left as it is while "(end)" is added.
    std::vector<std::string> expected = p.expected;
    expected.push_back("(end)");
    // operator[] adds an empty list for a program that printed nothing, so the comparison fails
    // instead of crashing.
    EXPECT_EQ(traced[p.name], expected) << p.name;
  }
  // No console line may contain this text. Leaving off the first letter lets it match both
  // "Unsupported" and "unsupported".
  for (const std::string& line : run.console) {
    EXPECT_EQ(line.find("nsupported"), std::string::npos) << line;
  }
}

// Each bad source must fail to compile with a ScriptError whose line and message match the case.
TEST(ScriptCompiler, ErrorsNameTheLine) {
  struct Case {
    const char* source;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"var x = ;", 1, "unexpected ';'"},
      {"\n\nfunction f( {", 3, "expected a parameter name"},
      {"var s = \"abc\nx();", 1, "string not closed"},
      {"x = 1;\n/* never\nclosed", 2, "comment not closed"},
      {"var a = 1;\nbreak;", 2, "'break' outside a loop"},
      {"x = 1;\n\nreturn 5;", 3, "'return' outside a function"},
      {"while (true) {\n  try {\n    break;\n  } finally {}\n}", 3, "cannot leave a try"},
      {"\n1 = 2;", 2, "cannot assign"},
      {"if (a) {\n  x = 1;\n", 3, "'{' of line 1 is not closed"},
      {"a ++ b;", 1, "expected ';'"},
      {"\n\n\ntrace(1, 2);", 4, "wrong number of arguments to trace"},
      {"x = 1 @ 2;", 1, "unexpected character '@'"},
      {"switch (x) {\n default: a();\n default: b();\n}", 3, "a second 'default'"},
      {"try {\n x();\n}\ny();", 1, "'try' needs 'catch' or 'finally'"},
      {"var s = 'a\\0b';", 1, "character 0"},
  };
  for (const Case& c : cases) {
    // Labels any failure with the source text, since several cases look alike.
    SCOPED_TRACE(c.source);
    try {
      // Compiled under the name "test.zs", which the error text must begin with.
      zv::script::CompileScript(c.source, "test.zs");
      // Reached only when no error was thrown, which fails the case.
      ADD_FAILURE() << "compiled";
    } catch (const zv::script::ScriptError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      // A substring match, so the message can add detail after the expected phrase.
      EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
      // what() must begin with "name:line: ". For example, the trace case must begin with
      // "test.zs:4: ".
      EXPECT_EQ(std::string(e.what()).rfind("test.zs:" + std::to_string(c.line) + ": ", 0), 0u) << e.what();
    }
  }
}

}  // namespace
