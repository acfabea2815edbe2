/*
 * Turns a Block tree of instructions into action bytes in three steps. Count tallies every pushed
 * string, including those in nested function and try bodies. WritePool picks the strings worth
 * sharing and writes a ConstantPool record. Encode lays out each block: it merges neighbouring
 * pushes, gives labels their byte offsets and fills in branch displacements. Pooled strings are
 * pushed by their index in index_, so WritePool must run before Encode, and AssembleScript keeps
 * that order. Nested bodies are encoded recursively and follow right after their DefineFunction2
 * or Try record.
 */
#include "depot/generator/script/script_assembler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "depot/generator/script/script_syntax.h"

namespace zv::script {

// StoreRegister copies the top of the stack into the register without popping it, which is why the
// compiler pairs it with a Pop when the value is not wanted.
void Block::Store(std::uint8_t reg) {
  Instruction i(Instruction::StoreRegister);
  i.reg = reg;
  items.push_back(std::move(i));
}

// Each value gets its own Push instruction here; Encode later joins consecutive pushes into one
// record.
void Block::Push(PushValue value) {
  Instruction i(Instruction::Push);
  i.values.push_back(std::move(value));
  items.push_back(std::move(i));
}

void Block::PushString(const std::string& text) { Push(PushValue(PushValue::String, text)); }
void Block::PushRegister(std::uint8_t reg) {
  PushValue v(PushValue::Register);
  v.reg = reg;
  Push(std::move(v));
}
void Block::PushBool(bool value) {
  PushValue v(PushValue::Boolean);
  v.integer = value ? 1 : 0;
  Push(std::move(v));
}
void Block::PushNull() { Push(PushValue(PushValue::Null)); }
void Block::PushUndefined() { Push(PushValue(PushValue::Undefined)); }

// For example, 3.0 becomes Integer 3, while 2.5, 4294967296.0, NaN and -0.0 stay Double. The range
// test runs before the cast, so the cast is only done on values that fit in 32 bits.
void Block::PushNumber(double value) {
  // Whole numbers in the 32-bit range travel as integers; -0 keeps its sign only as a double.
  if (value >= -2147483648.0 && value <= 2147483647.0 &&
      value == static_cast<double>(static_cast<std::int32_t>(value)) && !(value == 0 && std::signbit(value))) {
    PushValue v(PushValue::Integer);
    v.integer = static_cast<std::int32_t>(value);
    Push(std::move(v));
  } else {
    PushValue v(PushValue::Double);
    v.number = value;
    Push(std::move(v));
  }
}

namespace {

// ConstantPool is one record with a 16-bit length: its count field and every string with its terminator.
constexpr std::size_t kPoolBudget = 0xFFFF - 2;
// Strings this long gain little from the pool and would crowd out the many short names.
constexpr std::size_t kPoolLongest = 512;

class Assembler {
 public:
  explicit Assembler(const std::string& file) : file_(file) {}

  // Only values of Push instructions are counted; GetUrl strings are written inline, so they never
  // go into the pool.
  void Count(const Block& block) {
    for (const Instruction& i : block.items) {
      for (const PushValue& v : i.values) {
        if (i.kind == Instruction::Push && v.type == PushValue::String) ++uses_[v.text];
      }
      if (i.function) Count(*i.function->body);
      if (i.attempt) {
        Count(*i.attempt->body);
        if (i.attempt->handler) Count(*i.attempt->handler);
        if (i.attempt->finally) Count(*i.attempt->finally);
      }
    }
  }

  // Chooses the pool (most used first) and writes its record; nothing when no string repeats.
  void WritePool(std::string& out) {
    std::vector<std::pair<std::string, int>> strings(uses_.begin(), uses_.end());
    // Strings are ranked by the bytes their inline copies take, uses times (length plus
    // terminator). For example, "x" used 10 times scores 20, while "position" used 3 times scores
    // 27 and ranks higher. The sort is stable, so ties keep the alphabetical order of the map.
    std::stable_sort(strings.begin(), strings.end(), [](const auto& a, const auto& b) {
      return a.second * (a.first.size() + 1) > b.second * (b.first.size() + 1);
    });
    std::size_t used = 0;
    std::vector<std::string> pool;
    for (const auto& [text, count] : strings) {
      // Long strings and strings used only once are skipped. The first string that would overflow
      // the budget ends the pool, even if shorter ones later in the list would still fit.
      if (text.size() > kPoolLongest || count < 2) continue;
      if (used + text.size() + 1 > kPoolBudget || pool.size() == 0xFFFF) break;
      used += text.size() + 1;
      index_[text] = static_cast<int>(pool.size());
      pool.push_back(text);
    }
    if (pool.empty()) return;
    std::string data;
    // The record is the string count, then each string with its NUL terminator, in the order that
    // index_ numbers them.
    PutU16(data, pool.size());
    for (const auto& s : pool) data.append(s.c_str(), s.size() + 1);
    Record(out, op::kConstantPool, data);
  }

  std::string Encode(const Block& block) {
    // Pieces: bytes, a branch, or a label; consecutive pushes share one record.
    struct Piece {
      std::string bytes;
      bool push = false;
      int branch = -1;  // label of a branch
      std::uint8_t code = 0;
      int label = -1;  // a label placed here
    };
    std::vector<Piece> pieces;
    for (const Instruction& i : block.items) {
      switch (i.kind) {
        case Instruction::Label:
          pieces.push_back({});
          pieces.back().label = i.label;
          break;
        case Instruction::Branch:
          pieces.push_back({});
          pieces.back().branch = i.label;
          pieces.back().code = i.code;
          break;
        case Instruction::Push: {
          std::string data;
          for (const PushValue& v : i.values) PutValue(data, v);
          // A push joins the previous push piece only while their combined data fits one record's
          // 16-bit length; otherwise it starts a new piece.
          if (!pieces.empty() && pieces.back().push && pieces.back().bytes.size() + data.size() <= 0xFFFF) {
            pieces.back().bytes += data;
          } else {
            pieces.push_back({data, true});
          }
          break;
        }
        default: {
          std::string bytes;
          EncodeOther(i, bytes);
          pieces.push_back({bytes});
          break;
        }
      }
    }
    // Layout, then the branches.
    std::vector<std::size_t> offsets(block.labels, SIZE_MAX);
    std::size_t offset = 0;
    for (Piece& p : pieces) {
      if (p.push) {
        if (p.bytes.size() > 0xFFFF) Fail("a pushed value is too long");
        std::string record;
        Record(record, op::kPush, p.bytes);
        p.bytes = std::move(record);
        p.push = false;
      }
      if (p.label >= 0) offsets[p.label] = offset;
      // A branch record is always 5 bytes (code, 16-bit length, 16-bit offset), so every offset is
      // known before any displacement is computed. Label pieces add no bytes.
      offset += p.branch >= 0 ? 5 : p.bytes.size();
    }
    std::string out;
    out.reserve(offset);
    for (const Piece& p : pieces) {
      if (p.branch < 0) {
        out += p.bytes;
        continue;
      }
      if (offsets[p.branch] == SIZE_MAX) Fail("branch to a label never placed");
      // The displacement counts from the end of the branch record. For example, a branch starting
      // at byte 10 to a label at byte 3 gives 3 - (10 + 5) = -12.
      const long long delta = static_cast<long long>(offsets[p.branch]) - static_cast<long long>(out.size() + 5);
      if (delta < -32768 || delta > 32767) Fail("a jump is too far; split the code into functions");
      std::string data;
      PutU16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(delta)));
      Record(out, p.code, data);
    }
    return out;
  }

 private:
  [[noreturn]] void Fail(const std::string& message) { throw ScriptError(file_, 0, message); }

  static void PutU16(std::string& out, std::size_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  }

  // Writes a long-form record: the code, a little-endian 16-bit data length, then the data.
  void Record(std::string& out, std::uint8_t code, const std::string& data) {
    if (data.size() > 0xFFFF) Fail("an action record is too long");
    out += static_cast<char>(code);
    PutU16(out, data.size());
    out += data;
  }

  void PutValue(std::string& out, const PushValue& v) {
    switch (v.type) {
      case PushValue::String: {
        const auto found = index_.find(v.text);
        // Pool indexes below 256 use the one-byte form (type 8), larger ones the two-byte form
        // (type 9). Strings not in the pool are written inline with a terminator (type 0).
        if (found != index_.end() && found->second < 256) {
          out += '\x08';
          out += static_cast<char>(found->second);
        } else if (found != index_.end()) {
          out += '\x09';
          PutU16(out, found->second);
        } else {
          out += '\x00';
          out.append(v.text.c_str(), v.text.size() + 1);
        }
        break;
      }
      case PushValue::Null:
        out += '\x02';
        break;
      case PushValue::Undefined:
        out += '\x03';
        break;
      case PushValue::Register:
        out += '\x04';
        out += static_cast<char>(v.reg);
        break;
      case PushValue::Boolean:
        out += '\x05';
        out += static_cast<char>(v.integer ? 1 : 0);
        break;
      case PushValue::Double: {
        // The high 32 bits first, each half little-endian.
        std::uint64_t bits;
        std::memcpy(&bits, &v.number, 8);
        out += '\x06';
        for (int shift : {32, 40, 48, 56, 0, 8, 16, 24}) out += static_cast<char>((bits >> shift) & 0xFF);
        break;
      }
      case PushValue::Integer: {
        out += '\x07';
        const auto u = static_cast<std::uint32_t>(v.integer);
        // The integer is written little-endian, lowest byte first.
        for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((u >> shift) & 0xFF);
        break;
      }
    }
  }

  // Label, Branch and Push are handled by Encode itself, so they fall through to the default case
  // here and write nothing.
  void EncodeOther(const Instruction& i, std::string& out) {
    switch (i.kind) {
      case Instruction::Code:
        out += static_cast<char>(i.code);
        break;
      case Instruction::StoreRegister:
        Record(out, op::kStoreRegister, std::string(1, static_cast<char>(i.reg)));
        break;
      case Instruction::GetUrl: {
        std::string data;
        // The GetURL data is the url and then the target, each with its terminator.
        for (const PushValue& v : i.values) data.append(v.text.c_str(), v.text.size() + 1);
        Record(out, op::kGetURL, data);
        break;
      }
      case Instruction::GetUrl2:
        Record(out, op::kGetURL2, std::string(1, static_cast<char>(i.code)));
        break;
      case Instruction::Function: {
        const FunctionCode& f = *i.function;
        // The body is encoded first because its byte length goes into the record; the body bytes
        // follow the record instead of sitting inside it.
        const std::string body = Encode(*f.body);
        if (body.size() > 0xFFFF) Fail("function " + (f.name.empty() ? "(anonymous)" : f.name) + " is too long");
        // The field order is: name, parameter count, register count, flags, then the register and
        // name of each parameter, and last the code size.
        std::string data(f.name.c_str(), f.name.size() + 1);
        PutU16(data, f.parameters.size());
        data += static_cast<char>(f.register_count);
        PutU16(data, f.flags);
        for (const auto& [name, reg] : f.parameters) {
          data += static_cast<char>(reg);
          data.append(name.c_str(), name.size() + 1);
        }
        PutU16(data, body.size());
        Record(out, op::kDefineFunction2, data);
        out += body;
        break;
      }
      case Instruction::Try: {
        const TryCode& t = *i.attempt;
        const std::string body = Encode(*t.body);
        const std::string handler = t.handler ? Encode(*t.handler) : std::string();
        const std::string finally = t.finally ? Encode(*t.finally) : std::string();
        if (body.size() > 0xFFFF || handler.size() > 0xFFFF || finally.size() > 0xFFFF) Fail("a try block is too long");
        std::string data;
        // Bit 4 means the caught value goes to a register, bit 2 that a finally part exists, and
        // bit 1 that a catch part exists. The three bodies follow the record in that order.
        data += static_cast<char>((t.catch_register >= 0 ? 4 : 0) | (t.finally ? 2 : 0) | (t.handler ? 1 : 0));
        PutU16(data, body.size());
        PutU16(data, handler.size());
        PutU16(data, finally.size());
        if (t.catch_register >= 0)
          data += static_cast<char>(t.catch_register);
        else
          data.append(t.catch_name.c_str(), t.catch_name.size() + 1);
        Record(out, op::kTry, data);
        out += body;
        out += handler;
        out += finally;
        break;
      }
      default:
        break;
    }
  }

  // This refers to the caller's string, so an Assembler must not outlive the file name it was
  // given.
  const std::string& file_;
  std::map<std::string, int> uses_;
  std::map<std::string, int> index_;
};

}  // namespace

// Encode reads the index_ that WritePool fills, and WritePool reads the counts that Count gathers,
// so this order is required.
std::string AssembleScript(const Block& script, const std::string& fileName) {
  Assembler assembler(fileName);
  assembler.Count(script);
  std::string out;
  assembler.WritePool(out);
  out += assembler.Encode(script);
  return out;
}

void FActionCompiledScript::WriteToStream(FSWFStream& stream) const { stream.WriteBytes(bytes_.data(), bytes_.size()); }

}  // namespace zv::script
