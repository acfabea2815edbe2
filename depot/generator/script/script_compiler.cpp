/*
 * Compiles a parsed script tree into Block instructions for the assembler. For each function, and
 * for the top level, the declaration passes decide which locals live in registers and which must
 * stay named variables. Statement and Expression then walk the tree and emit pushes, codes and
 * labelled branches into block_. Scope tracks register allocation, free temporaries and the
 * enclosing loops. Function swaps in a fresh scope_ and block_ and restores them afterwards, while
 * SubBlock swaps only block_. Errors throw ScriptError carrying the line of the offending node.
 */
#include "depot/generator/script/script_compiler.h"

// In this file, in order: loops and scopes, and the passes that find what a function declares and
// which names its inner functions use; the built-in functions' action codes; the Compiler class
// (program and registers, then functions, statements, expressions, calls, assignment targets);
// CompileScript and CompileScriptRecord.

#include <algorithm>
#include <map>
#include <set>

#include "depot/generator/script/script_assembler.h"

namespace zv::script {

namespace {

// DefineFunction2 flags (first byte in the low bits).
constexpr std::uint16_t kPreloadThis = 0x01, kSuppressThis = 0x02, kPreloadArguments = 0x04, kSuppressArguments = 0x08,
                        kSuppressSuper = 0x20;

// A break or continue may only jump to labels in the same Block, since labels are numbered per
// block; the block field is what lets BreakOrContinue check this.
struct Loop {
  int break_label;
  int continue_label;  // -1 for a switch
  bool for_in;         // its enumeration values wait on the stack while the body runs
  Block* block;
};

// One function being compiled, or the top level of the script.
struct Scope {
  // The top level never fills registers, so all of its variables stay named; only its temporaries
  // use registers 0 to 3.
  bool top = true;
  std::map<std::string, int> registers;  // locals kept in registers
  int this_register = -1, arguments_register = -1;
  int next = 0;   // first register not yet given out
  int limit = 4;  // the top level has the four global registers
  // Freed temporaries are reused last in, first out before any new register is handed out.
  std::vector<int> free_temps;
  // This is the highest temporary ever handed out, so register_count still covers temporaries that
  // were later released.
  int highest = -1;
  std::vector<Loop> loops;
};

// What a function body declares (variables, inner function statements, catch names), without entering the
// functions it holds.
void CollectDeclarations(const Node& n, std::set<std::string>& names, std::vector<const Node*>& functions) {
  // Only a Function node with flag set is taken as a declaration. Either way its body is not
  // entered, since it is compiled as a function of its own.
  if (n.kind == NodeKind::Function) {
    if (n.flag) {
      names.insert(n.text);
      functions.push_back(&n);
    }
    return;
  }
  if (n.kind == NodeKind::Var) names.insert(n.names.begin(), n.names.end());
  // A for-in with flag set declares its loop variable, and a try with a catch part declares its
  // catch name.
  if (n.kind == NodeKind::ForIn && n.flag) names.insert(n.text);
  if (n.kind == NodeKind::Try && n.kids[1]) names.insert(n.text);
  for (const auto& k : n.kids) {
    if (k) CollectDeclarations(*k, names, functions);
  }
}

// Every name mentioned anywhere inside the functions that `n` holds: a local these may reach must stay a
// named variable, since registers are not part of a closure.
void CollectNamesOfInnerFunctions(const Node& n, std::set<std::string>& names, bool inside) {
  // Once inside a function, every identifier, for-in variable, catch name and entry of any names
  // list counts. Over-counting only keeps more locals as named variables.
  if (n.kind == NodeKind::Function) inside = true;
  if (inside) {
    if (n.kind == NodeKind::Identifier || n.kind == NodeKind::ForIn || n.kind == NodeKind::Try) names.insert(n.text);
    names.insert(n.names.begin(), n.names.end());
  }
  for (const auto& k : n.kids) {
    if (k) CollectNamesOfInnerFunctions(*k, names, inside);
  }
}

// The search stops at nested functions, so a `this` or `arguments` that appears only in an inner
// function does not count for the outer one. An empty name matches any node of that kind.
bool Uses(const Node& n, NodeKind kind, const std::string& name) {
  if (n.kind == NodeKind::Function) return false;
  if (n.kind == kind && (name.empty() || n.text == name)) return true;
  for (const auto& k : n.kids) {
    if (k && Uses(*k, kind, name)) return true;
  }
  return false;
}

// The function node's children are searched directly, because Uses returns false on the function
// node itself.
bool UsesInBody(const Node& fn, NodeKind kind, const std::string& name = "") {
  for (const auto& k : fn.kids) {
    if (k && Uses(*k, kind, name)) return true;
  }
  return false;
}

// The comparisons without a code of their own use a negation: a <= b is compiled as !(a > b), and
// a >= b as !(a < b).
const std::map<std::string, std::vector<std::uint8_t>> kBinaryOps = {{"+", {op::kAdd2}},
                                                                     {"-", {op::kSubtract}},
                                                                     {"*", {op::kMultiply}},
                                                                     {"/", {op::kDivide}},
                                                                     {"%", {op::kModulo}},
                                                                     {"<<", {op::kBitLShift}},
                                                                     {">>", {op::kBitRShift}},
                                                                     {">>>", {op::kBitURShift}},
                                                                     {"&", {op::kBitAnd}},
                                                                     {"|", {op::kBitOr}},
                                                                     {"^", {op::kBitXor}},
                                                                     {"==", {op::kEquals2}},
                                                                     {"!=", {op::kEquals2, op::kNot}},
                                                                     {"===", {op::kStrictEquals}},
                                                                     {"!==", {op::kStrictEquals, op::kNot}},
                                                                     {"<", {op::kLess2}},
                                                                     {">", {op::kGreater}},
                                                                     {"<=", {op::kGreater, op::kNot}},
                                                                     {">=", {op::kLess2, op::kNot}},
                                                                     {"instanceof", {op::kInstanceOf}}};

class Compiler {
 public:
  explicit Compiler(const std::string& file) : file_(file) {}

  // The top-level Scope has no register locals, so named functions here become named
  // DefineFunction2 records, and they are emitted before any other statement.
  void Program(const Node& root, Block& out) {
    Scope scope;
    scope_ = &scope;
    block_ = &out;
    std::set<std::string> names;
    std::vector<const Node*> functions;
    for (const auto& k : root.kids) CollectDeclarations(*k, names, functions);
    for (const Node* f : functions) DefineNamedFunction(*f);
    for (const auto& k : root.kids) Statement(*k);
  }

 private:
  [[noreturn]] void Fail(const Node& n, const std::string& message) { throw ScriptError(file_, n.line, message); }

  Block& b() { return *block_; }

  // At the top level the limit is 4. A fifth temporary held at the same time fails, although freed
  // temporaries can be reused.
  int Temp(const Node& n) {
    if (!scope_->free_temps.empty()) {
      const int r = scope_->free_temps.back();
      scope_->free_temps.pop_back();
      return r;
    }
    if (scope_->next >= scope_->limit) {
      Fail(n, scope_->top ? "expression too complex outside a function; move it into one" : "too many registers");
    }
    scope_->highest = std::max(scope_->highest, scope_->next);
    return scope_->next++;
  }
  void Release(int r) { scope_->free_temps.push_back(r); }

  // `arguments` resolves to its preloaded register when the function preloads it; otherwise it is
  // read by name.
  int Register(const std::string& name) const {
    const auto found = scope_->registers.find(name);
    if (found != scope_->registers.end()) return found->second;
    if (name == "arguments") return scope_->arguments_register;
    return -1;
  }

  // ---- functions

  std::unique_ptr<FunctionCode> Function(const Node& fn, const std::string& name) {
    auto code = std::make_unique<FunctionCode>();
    code->name = name;
    code->body = std::make_unique<Block>();
    Scope scope;
    scope.top = false;
    // Register 0 is never handed out. Preloaded registers, then parameters, then locals take
    // numbers from 1 upward, and temporaries come after them.
    scope.limit = 255;
    scope.next = 1;
    std::set<std::string> declared;
    std::vector<const Node*> functions;
    for (const auto& k : fn.kids) CollectDeclarations(*k, declared, functions);
    std::set<std::string> captured;
    for (const auto& k : fn.kids) CollectNamesOfInnerFunctions(*k, captured, false);

    // super is always suppressed. this is preloaded only when the body itself uses it.
    code->flags = kSuppressSuper;
    // Preloaded registers are handed out in a fixed order starting at 1: this, then arguments.
    if (UsesInBody(fn, NodeKind::This)) {
      code->flags |= kPreloadThis;
      scope.this_register = scope.next++;
    } else {
      code->flags |= kSuppressThis;
    }
    // arguments is also preloaded when any inner function mentions the name.
    if (UsesInBody(fn, NodeKind::Identifier, "arguments") || captured.count("arguments")) {
      code->flags |= kPreloadArguments;
      scope.arguments_register = scope.next++;
    } else {
      code->flags |= kSuppressArguments;
    }
    for (const std::string& p : fn.names) {
      std::uint8_t reg = 0;
      // A parameter stays a named local (register 0) when an inner function mentions it, when it
      // is called arguments, when it repeats an earlier parameter, or when the registers run out.
      if (!captured.count(p) && p != "arguments" && !scope.registers.count(p) && scope.next < 255) {
        reg = static_cast<std::uint8_t>(scope.next++);
        scope.registers[p] = reg;
      }
      code->parameters.emplace_back(p, reg);
    }
    Scope* outer_scope = scope_;
    Block* outer_block = block_;
    scope_ = &scope;
    block_ = code->body.get();
    // declared is a std::set, so locals get their registers in alphabetical order.
    for (const std::string& name : declared) {
      if (std::find(fn.names.begin(), fn.names.end(), name) != fn.names.end()) continue;
      // Locals stop taking registers at 200, which leaves at least 55 registers for temporaries.
      if (!captured.count(name) && scope.next < 200) {
        scope.registers[name] = scope.next++;
      } else {
        // Declared up front, so the name is local from the start of the function.
        b().PushString(name);
        b().Code(op::kDefineLocal2);
      }
    }
    for (const Node* f : functions) DefineNamedFunction(*f);
    for (const auto& k : fn.kids) Statement(*k);
    // For example, if 5 registers went to locals and the highest temporary was 7, the function
    // declares 8 registers.
    code->register_count = static_cast<std::uint8_t>(std::max(scope.next, scope.highest + 1));
    scope_ = outer_scope;
    block_ = outer_block;
    return code;
  }

  void PushFunction(const Node& fn) {
    Instruction i(Instruction::Function);
    i.function = Function(fn, "");
    b().items.push_back(std::move(i));
  }

  // A function statement, defined before the other statements of its body so it can be called from anywhere.
  void DefineNamedFunction(const Node& fn) {
    // A function whose name is a register local is pushed as an anonymous function and stored into
    // that register. Otherwise a named DefineFunction2 defines the variable itself.
    const int reg = Register(fn.text);
    if (reg >= 0) {
      PushFunction(fn);
      b().Store(static_cast<std::uint8_t>(reg));
      b().Code(op::kPop);
      return;
    }
    Instruction i(Instruction::Function);
    i.function = Function(fn, fn.text);
    b().items.push_back(std::move(i));
  }

  // ---- statements

  void Statement(const Node& n) {
    switch (n.kind) {
      case NodeKind::Var:
        for (std::size_t i = 0; i < n.names.size(); ++i) {
          // A register local needs no declaration, so without an initializer nothing is emitted.
          // Named locals use DefineLocal with a value or DefineLocal2 without one.
          const int reg = Register(n.names[i]);
          if (reg >= 0) {
            if (!n.kids[i]) continue;
            Expression(*n.kids[i]);
            b().Store(static_cast<std::uint8_t>(reg));
            b().Code(op::kPop);
          } else {
            b().PushString(n.names[i]);
            if (n.kids[i]) {
              Expression(*n.kids[i]);
              b().Code(op::kDefineLocal);
            } else {
              b().Code(op::kDefineLocal2);
            }
          }
        }
        break;
      case NodeKind::Function:
        break;  // defined at the start of its body
      case NodeKind::ExpressionStatement:
        // The value is not wanted, so the statement leaves nothing on the stack.
        Expression(*n.kids[0], false);
        break;
      case NodeKind::If: {
        const int other = b().NewLabel(), end = b().NewLabel();
        Expression(*n.kids[0]);
        // The condition is negated so that If jumps past the then-part when the condition is
        // false.
        b().Code(op::kNot);
        b().If(other);
        Statement(*n.kids[1]);
        if (n.kids.size() > 2) {
          b().Jump(end);
          b().Place(other);
          Statement(*n.kids[2]);
          b().Place(end);
        } else {
          b().Place(other);
        }
        break;
      }
      case NodeKind::While: {
        const int top = b().NewLabel(), end = b().NewLabel();
        b().Place(top);
        Expression(*n.kids[0]);
        b().Code(op::kNot);
        b().If(end);
        LoopBody(*n.kids[1], {end, top, false, block_});
        b().Jump(top);
        b().Place(end);
        break;
      }
      case NodeKind::DoWhile: {
        const int top = b().NewLabel(), next = b().NewLabel(), end = b().NewLabel();
        b().Place(top);
        // continue goes to the condition at next, not back to top.
        LoopBody(*n.kids[0], {end, next, false, block_});
        b().Place(next);
        Expression(*n.kids[1]);
        b().If(top);
        b().Place(end);
        break;
      }
      case NodeKind::For: {
        const int top = b().NewLabel(), next = b().NewLabel(), end = b().NewLabel();
        if (n.kids[0]) {
          if (n.kids[0]->kind == NodeKind::Var)
            Statement(*n.kids[0]);
          else
            Expression(*n.kids[0], false);
        }
        b().Place(top);
        if (n.kids[1]) {
          Expression(*n.kids[1]);
          b().Code(op::kNot);
          b().If(end);
        }
        // continue goes to next so that the update still runs. Without a condition, the loop ends
        // only through break, return or throw.
        LoopBody(*n.kids[3], {end, next, false, block_});
        b().Place(next);
        if (n.kids[2]) Expression(*n.kids[2], false);
        b().Jump(top);
        b().Place(end);
        break;
      }
      case NodeKind::ForIn: {
        // Enumerate2 leaves null and then every name on the stack; the loop takes one name per turn.
        const int top = b().NewLabel(), drain = b().NewLabel(), end = b().NewLabel();
        Expression(*n.kids[0]);
        b().Code(op::kEnumerate2);
        b().Place(top);
        // Store keeps the name on the stack, and Equals2 then consumes it together with the null.
        // This leaves the name in t and ends the loop when the null marker is reached.
        const int t = Temp(n);
        b().Store(static_cast<std::uint8_t>(t));
        b().PushNull();
        b().Code(op::kEquals2);
        b().If(end);
        StoreName(n, n.text, [&] { b().PushRegister(static_cast<std::uint8_t>(t)); });
        // t is released right after the loop variable is set, so the body may reuse it.
        Release(t);
        LoopBody(*n.kids[1], {drain, top, true, block_});
        b().Jump(top);
        // A break leaves names on the stack: take them off up to the null.
        b().Place(drain);
        b().PushNull();
        b().Code(op::kEquals2);
        b().Code(op::kNot);
        b().If(drain);
        b().Place(end);
        break;
      }
      case NodeKind::Switch: {
        const int end = b().NewLabel();
        // The tested value is kept in a temporary and compared with each case test in source
        // order, using StrictEquals.
        const int t = Temp(n);
        Expression(*n.kids[0]);
        b().Store(static_cast<std::uint8_t>(t));
        b().Code(op::kPop);
        std::vector<int> labels;
        // With no default case, no match jumps straight to end.
        int fallback = end;
        for (std::size_t i = 1; i < n.kids.size(); ++i) {
          labels.push_back(b().NewLabel());
          const Node& c = *n.kids[i];
          if (!c.kids[0]) {
            fallback = labels.back();
            continue;
          }
          b().PushRegister(static_cast<std::uint8_t>(t));
          Expression(*c.kids[0]);
          b().Code(op::kStrictEquals);
          b().If(labels.back());
        }
        Release(t);
        b().Jump(fallback);
        // The entry has no continue label, so continue passes through a switch to the loop around
        // it.
        scope_->loops.push_back({end, -1, false, block_});
        // Case bodies are placed in source order without jumps between them, so a case without
        // break falls into the next one.
        for (std::size_t i = 1; i < n.kids.size(); ++i) {
          b().Place(labels[i - 1]);
          for (std::size_t k = 1; k < n.kids[i]->kids.size(); ++k) Statement(*n.kids[i]->kids[k]);
        }
        scope_->loops.pop_back();
        b().Place(end);
        break;
      }
      case NodeKind::Break:
      case NodeKind::Continue:
        BreakOrContinue(n);
        break;
      case NodeKind::Return: {
        if (scope_->top) Fail(n, "'return' outside a function");
        if (n.kids.empty())
          b().PushUndefined();
        else
          Expression(*n.kids[0]);
        // While a for-in runs, its names wait on the stack under the return value. So the value is
        // parked in a temporary, each enclosing for-in is drained from the innermost outward, and
        // then the value is pushed back.
        bool in_for_in = false;
        for (const Loop& l : scope_->loops) in_for_in = in_for_in || l.for_in;
        if (in_for_in) {
          const int t = Temp(n);
          b().Store(static_cast<std::uint8_t>(t));
          b().Code(op::kPop);
          for (auto l = scope_->loops.rbegin(); l != scope_->loops.rend(); ++l) {
            if (l->for_in) Drain();
          }
          b().PushRegister(static_cast<std::uint8_t>(t));
          Release(t);
        }
        b().Code(op::kReturn);
        break;
      }
      case NodeKind::Throw:
        Expression(*n.kids[0]);
        b().Code(op::kThrow);
        break;
      case NodeKind::Try: {
        Instruction i(Instruction::Try);
        i.attempt = std::make_unique<TryCode>();
        TryCode& t = *i.attempt;
        // Each part becomes a separate Block, which is why break and continue cannot leave it.
        t.body = SubBlock(*n.kids[0]);
        if (n.kids[1]) {
          // The catch value goes to a register when the catch name is a register local, and to a
          // named variable otherwise.
          const int reg = Register(n.text);
          if (reg >= 0)
            t.catch_register = reg;
          else
            t.catch_name = n.text;
          t.handler = SubBlock(*n.kids[1]);
        }
        if (n.kids[2]) t.finally = SubBlock(*n.kids[2]);
        b().items.push_back(std::move(i));
        break;
      }
      case NodeKind::Block:
        for (const auto& k : n.kids) Statement(*k);
        break;
      case NodeKind::Empty:
        break;
      default:
        Fail(n, "not a statement");
    }
  }

  void LoopBody(const Node& body, Loop loop) {
    scope_->loops.push_back(loop);
    Statement(body);
    scope_->loops.pop_back();
  }

  // The statements of a try, catch or finally part, as a block of its own.
  std::unique_ptr<Block> SubBlock(const Node& n) {
    auto block = std::make_unique<Block>();
    Block* outer = block_;
    block_ = block.get();
    Statement(n);
    block_ = outer;
    return block;
  }

  // Pops one waiting name per turn until Equals2 meets the null marker, which is consumed too.
  void Drain() {
    const int again = b().NewLabel();
    b().Place(again);
    b().PushNull();
    b().Code(op::kEquals2);
    b().Code(op::kNot);
    b().If(again);
  }

  void BreakOrContinue(const Node& n) {
    const bool is_break = n.kind == NodeKind::Break;
    auto& loops = scope_->loops;
    int target = static_cast<int>(loops.size()) - 1;
    while (target >= 0 && !is_break && loops[target].continue_label < 0) --target;
    if (target < 0) Fail(n, is_break ? "'break' outside a loop or switch" : "'continue' outside a loop");
    if (loops[target].block != block_) Fail(n, "'break' and 'continue' cannot leave a try, catch or finally block");
    // Loops left on the way out drop their waiting names; a for-in left by break drains itself.
    for (int i = static_cast<int>(loops.size()) - 1; i > target; --i) {
      if (loops[i].for_in) Drain();
    }
    b().Jump(is_break ? loops[target].break_label : loops[target].continue_label);
  }

  // ---- expressions

  // Pushes the value of `n`, or leaves nothing when the value is not wanted.
  void Expression(const Node& n, bool want = true) {
    switch (n.kind) {
      case NodeKind::Assign:
        Assign(n, want);
        return;
      case NodeKind::PreIncrement:
      case NodeKind::PostIncrement:
        Increment(n, want);
        return;
      case NodeKind::Call:
        Call(n, want);
        return;
      case NodeKind::Sequence:
        // Only the last expression of a sequence keeps its value, and only when it is wanted.
        for (std::size_t i = 0; i < n.kids.size(); ++i) Expression(*n.kids[i], want && i + 1 == n.kids.size());
        return;
      case NodeKind::Logical: {
        const int end = b().NewLabel();
        Expression(*n.kids[0]);
        // The left value is duplicated and tested. For && it is negated first, so a falsy left
        // value jumps to end and stays as the result. For example, with a || b and a truthy, a is
        // the result; otherwise the copy is popped and b is evaluated.
        b().Code(op::kPushDuplicate);
        if (n.text == "&&") b().Code(op::kNot);
        b().If(end);
        b().Code(op::kPop);
        Expression(*n.kids[1]);
        b().Place(end);
        break;
      }
      case NodeKind::Conditional: {
        const int yes = b().NewLabel(), end = b().NewLabel();
        Expression(*n.kids[0]);
        // If jumps on true, so the else part is laid out first.
        b().If(yes);
        Expression(*n.kids[2], want);
        b().Jump(end);
        b().Place(yes);
        Expression(*n.kids[1], want);
        b().Place(end);
        return;
      }
      default:
        Value(n);
        break;
    }
    // This is reached only by the cases that always push one value; the other cases return after
    // handling want themselves.
    if (!want) b().Code(op::kPop);
  }

  void Value(const Node& n) {
    switch (n.kind) {
      case NodeKind::Number:
        b().PushNumber(n.number);
        break;
      case NodeKind::String:
        b().PushString(n.text);
        break;
      case NodeKind::True:
        b().PushBool(true);
        break;
      case NodeKind::False:
        b().PushBool(false);
        break;
      case NodeKind::Null:
        b().PushNull();
        break;
      case NodeKind::Undefined:
        b().PushUndefined();
        break;
      case NodeKind::Identifier:
        Read(n.text);
        break;
      case NodeKind::This:
        if (scope_->this_register >= 0) {
          b().PushRegister(static_cast<std::uint8_t>(scope_->this_register));
        } else {
          Read("this");
        }
        break;
      case NodeKind::ArrayLiteral:
        // Elements are pushed last first and then their count, so InitArray gets them in source
        // order.
        for (auto k = n.kids.rbegin(); k != n.kids.rend(); ++k) Expression(**k);
        b().PushNumber(static_cast<double>(n.kids.size()));
        b().Code(op::kInitArray);
        break;
      case NodeKind::ObjectLiteral:
        // Name and value pairs are pushed from the last to the first, followed by their count, for
        // InitObject.
        for (std::size_t i = n.kids.size(); i-- > 0;) {
          b().PushString(n.names[i]);
          Expression(*n.kids[i]);
        }
        b().PushNumber(static_cast<double>(n.kids.size()));
        b().Code(op::kInitObject);
        break;
      case NodeKind::Function:
        PushFunction(n);
        break;
      case NodeKind::Member:
        Expression(*n.kids[0]);
        b().PushString(n.text);
        b().Code(op::kGetMember);
        break;
      case NodeKind::Index:
        Expression(*n.kids[0]);
        Expression(*n.kids[1]);
        b().Code(op::kGetMember);
        break;
      case NodeKind::New: {
        const Node& callee = *n.kids[0];
        PushArguments(n);
        // A plain name that is not a register local is constructed by name with NewObject. Any
        // other callee goes through NewMethod with an object and a member name.
        if (callee.kind == NodeKind::Identifier && Register(callee.text) < 0) {
          b().PushString(callee.text);
          b().Code(op::kNewObject);
        } else {
          PushTargetAndName(callee);
          b().Code(op::kNewMethod);
        }
        break;
      }
      case NodeKind::Unary:
        Unary(n);
        break;
      case NodeKind::Binary: {
        Expression(*n.kids[0]);
        Expression(*n.kids[1]);
        for (std::uint8_t code : kBinaryOps.at(n.text)) b().Code(code);
        break;
      }
      default:
        Fail(n, "not an expression");
    }
  }

  void Read(const std::string& name) {
    const int reg = Register(name);
    if (reg >= 0) {
      b().PushRegister(static_cast<std::uint8_t>(reg));
      return;
    }
    b().PushString(name);
    b().Code(op::kGetVariable);
  }

  void Unary(const Node& n) {
    const Node& x = *n.kids[0];
    if (n.text == "!") {
      Expression(x);
      b().Code(op::kNot);
    } else if (n.text == "-") {
      // A negated literal is folded into the constant: -5 pushes -5. Any other operand is computed
      // as 0 - x.
      if (x.kind == NodeKind::Number) {
        b().PushNumber(-x.number);
        return;
      }
      b().PushNumber(0);
      Expression(x);
      b().Code(op::kSubtract);
    } else if (n.text == "+") {
      Expression(x);
      b().Code(op::kToNumber);
    } else if (n.text == "~") {
      Expression(x);
      // ~x is computed as x ^ -1.
      b().PushNumber(-1);
      b().Code(op::kBitXor);
    } else if (n.text == "typeof") {
      Expression(x);
      b().Code(op::kTypeOf);
    } else if (n.text == "void") {
      // The operand is evaluated for its side effects only, and undefined is the result.
      Expression(x, false);
      b().PushUndefined();
    } else if (n.text == "delete") {
      if (x.kind == NodeKind::Identifier) {
        if (Register(x.text) >= 0) {
          b().PushBool(false);  // a declared local cannot be deleted
        } else {
          b().PushString(x.text);
          b().Code(op::kDelete2);
        }
      } else {
        // Delete takes the object and then the member name or key.
        Expression(*x.kids[0]);
        if (x.kind == NodeKind::Member)
          b().PushString(x.text);
        else
          Expression(*x.kids[1]);
        b().Code(op::kDelete);
      }
    }
  }

  // Arguments last first, then their count, as calls and constructions take them.
  void PushArguments(const Node& call) {
    // kids[0] is the callee. For example, f(a, b) pushes b, then a, then 2.
    for (std::size_t i = call.kids.size(); i-- > 1;) Expression(*call.kids[i]);
    b().PushNumber(static_cast<double>(call.kids.size() - 1));
  }

  // For CallMethod and NewMethod: the object and the member name; a plain value with an undefined name.
  void PushTargetAndName(const Node& callee) {
    if (callee.kind == NodeKind::Member) {
      Expression(*callee.kids[0]);
      b().PushString(callee.text);
    } else if (callee.kind == NodeKind::Index) {
      Expression(*callee.kids[0]);
      Expression(*callee.kids[1]);
    } else {
      Expression(callee);
      b().PushUndefined();
    }
  }

  bool Builtin(const Node& n, bool want) {
    const Node& callee = *n.kids[0];
    // Built-ins are recognised only as plain names that are not register locals, so a local
    // function called trace shadows the built-in.
    if (callee.kind != NodeKind::Identifier || Register(callee.text) >= 0) return false;
    const std::string& name = callee.text;
    const std::size_t args = n.kids.size() - 1;
    auto arity = [&](std::size_t low, std::size_t high) {
      if (args < low || args > high) Fail(n, "wrong number of arguments to " + name);
    };
    if (name == "stop" || name == "play") {
      arity(0, 0);
      b().Code(name == "stop" ? op::kStop : op::kPlay);
    } else if (name == "trace") {
      arity(1, 1);
      Expression(*n.kids[1]);
      b().Code(op::kTrace);
    } else if (name == "getTimer") {
      arity(0, 0);
      b().Code(op::kGetTime);
      if (!want) b().Code(op::kPop);
      // GetTime pushes a real result, so this case returns early instead of pushing undefined at
      // the end.
      return true;
    } else if (name == "fscommand") {
      // Both values travel as the address and the target of a GetURL2 that the player hands to its host.
      arity(1, 2);
      // With a literal command the address is joined at compile time; otherwise it is joined at
      // run time with Add2. The target defaults to an empty string.
      if (n.kids[1]->kind == NodeKind::String) {
        b().PushString("FSCommand:" + n.kids[1]->text);
      } else {
        b().PushString("FSCommand:");
        Expression(*n.kids[1]);
        b().Code(op::kAdd2);
      }
      if (args == 2)
        Expression(*n.kids[2]);
      else
        b().PushString("");
      GetUrl2(0);
    } else if (name == "getURL") {
      arity(1, 3);
      Expression(*n.kids[1]);
      if (args >= 2)
        Expression(*n.kids[2]);
      else
        b().PushString("");
      std::uint8_t method = 0;
      if (args == 3) {
        if (n.kids[3]->kind != NodeKind::String || (n.kids[3]->text != "GET" && n.kids[3]->text != "POST")) {
          Fail(n, "the method of getURL must be \"GET\" or \"POST\"");
        }
        // The method byte is 1 for "GET", 2 for "POST" and 0 when none is given.
        method = n.kids[3]->text == "GET" ? 1 : 2;
      }
      GetUrl2(method);
    } else if (name == "loadMovieNum") {
      arity(2, 2);
      const Node& url = *n.kids[1];
      const Node& level = *n.kids[2];
      // With a literal url and level, the target is fixed at compile time: loadMovieNum("a.swf",
      // 2) becomes GetURL with target "_level2". Otherwise the target is built at run time and
      // GetURL2 is used.
      if (url.kind == NodeKind::String && level.kind == NodeKind::Number) {
        Instruction i(Instruction::GetUrl);
        i.values.emplace_back(PushValue::String, url.text);
        i.values.emplace_back(PushValue::String, "_level" + std::to_string(static_cast<long long>(level.number)));
        b().items.push_back(std::move(i));
      } else {
        Expression(url);
        b().PushString("_level");
        Expression(level);
        b().Code(op::kAdd2);
        GetUrl2(0);
      }
    } else {
      return false;
    }
    if (want) b().PushUndefined();
    return true;
  }

  void GetUrl2(std::uint8_t flags) {
    Instruction i(Instruction::GetUrl2);
    i.code = flags;
    b().items.push_back(std::move(i));
  }

  void Call(const Node& n, bool want) {
    if (Builtin(n, want)) return;
    const Node& callee = *n.kids[0];
    PushArguments(n);
    // A plain name that is not a register local is called by name. Locals in registers and any
    // other callee go through CallMethod.
    if (callee.kind == NodeKind::Identifier && Register(callee.text) < 0) {
      b().PushString(callee.text);
      b().Code(op::kCallFunction);
    } else {
      PushTargetAndName(callee);
      b().Code(op::kCallMethod);
    }
    if (!want) b().Code(op::kPop);
  }

  // Stores the value `push_value` pushes into a variable by name or register.
  template <class PushValueFn>
  void StoreName(const Node& n, const std::string& name, PushValueFn push_value) {
    (void)n;
    const int reg = Register(name);
    if (reg >= 0) {
      // For a register, the value is stored and then popped. For a named variable, SetVariable
      // pops the value and the name pushed before it.
      push_value();
      b().Store(static_cast<std::uint8_t>(reg));
      b().Code(op::kPop);
    } else {
      b().PushString(name);
      push_value();
      b().Code(op::kSetVariable);
    }
  }

  // A place that can be read and written: a register, a variable, or a member whose object (and key) were
  // evaluated once into registers.
  struct Place {
    int reg = -1;
    std::string name;  // variable name, or member name when key_reg < 0
    int object_reg = -1, key_reg = -1;
    bool member = false;
  };

  // The object, and for an index also the key, are evaluated once into temporaries. For example,
  // a[f()] += 1 calls f only once. A plain name needs no temporaries.
  Place Prepare(const Node& target) {
    Place p;
    if (target.kind == NodeKind::Identifier) {
      p.reg = Register(target.text);
      p.name = target.text;
      return p;
    }
    p.member = true;
    p.object_reg = Temp(target);
    Expression(*target.kids[0]);
    b().Store(static_cast<std::uint8_t>(p.object_reg));
    b().Code(op::kPop);
    if (target.kind == NodeKind::Member) {
      p.name = target.text;
    } else {
      p.key_reg = Temp(target);
      Expression(*target.kids[1]);
      b().Store(static_cast<std::uint8_t>(p.key_reg));
      b().Code(op::kPop);
    }
    return p;
  }
  // This pushes what SetMember or SetVariable expect under the value. A register place needs
  // nothing.
  void PushReference(const Place& p) {
    if (p.member) {
      b().PushRegister(static_cast<std::uint8_t>(p.object_reg));
      if (p.key_reg >= 0)
        b().PushRegister(static_cast<std::uint8_t>(p.key_reg));
      else
        b().PushString(p.name);
    } else if (p.reg < 0) {
      b().PushString(p.name);
    }
  }
  void PushCurrent(const Place& p) {
    if (p.reg >= 0) {
      b().PushRegister(static_cast<std::uint8_t>(p.reg));
      return;
    }
    PushReference(p);
    b().Code(p.member ? op::kGetMember : op::kGetVariable);
  }
  // Takes the value on top of the stack (after PushReference); with `keep` the value stays pushed.
  void Write(const Node& at, const Place& p, bool keep, int kept = -1) {
    if (p.reg >= 0) {
      b().Store(static_cast<std::uint8_t>(p.reg));
      if (!keep) b().Code(op::kPop);
      return;
    }
    int t = kept;
    // SetMember and SetVariable leave nothing on the stack, so a value that must stay is copied to
    // a temporary first and pushed again after the write.
    if (keep && t < 0) {
      t = Temp(at);
      b().Store(static_cast<std::uint8_t>(t));
    }
    b().Code(p.member ? op::kSetMember : op::kSetVariable);
    if (keep) b().PushRegister(static_cast<std::uint8_t>(t));
    if (keep && kept < 0) Release(t);
  }
  // This must come after Write, since the place's registers are read until the write is done.
  void Finish(const Place& p) {
    if (p.object_reg >= 0) Release(p.object_reg);
    if (p.key_reg >= 0) Release(p.key_reg);
  }

  void Assign(const Node& n, bool want) {
    const Node& target = *n.kids[0];
    const Node& value = *n.kids[1];
    if (n.text == "=") {
      // Plain stores need no temporaries for the place.
      Place p;
      if (target.kind == NodeKind::Identifier) {
        p.reg = Register(target.text);
        p.name = target.text;
      } else {
        p.member = true;
        Expression(*target.kids[0]);
        if (target.kind == NodeKind::Member)
          b().PushString(target.text);
        else
          Expression(*target.kids[1]);
      }
      if (!p.member && p.reg < 0) b().PushString(p.name);
      Expression(value);
      Write(n, p, want);
      return;
    }
    const Place p = Prepare(target);
    PushReference(p);
    PushCurrent(p);
    Expression(value);
    // The trailing '=' is removed to find the operator: "+=" uses "+", and ">>>=" uses ">>>".
    for (std::uint8_t code : kBinaryOps.at(n.text.substr(0, n.text.size() - 1))) b().Code(code);
    Write(n, p, want);
    Finish(p);
  }

  void Increment(const Node& n, bool want) {
    const std::uint8_t code = n.text == "++" ? op::kIncrement : op::kDecrement;
    const Place p = Prepare(*n.kids[0]);
    // A post-increment whose value is unused takes the cheaper pre-increment path.
    const bool post = n.kind == NodeKind::PostIncrement && want;
    PushReference(p);
    PushCurrent(p);
    if (post) {
      // The old value, as a number, is the result.
      const int old = Temp(n);
      b().Code(op::kToNumber);
      // Store keeps the number on the stack to be incremented. For example, with x holding 5, x++
      // writes 6 and pushes 5.
      b().Store(static_cast<std::uint8_t>(old));
      b().Code(code);
      Write(n, p, false);
      b().PushRegister(static_cast<std::uint8_t>(old));
      Release(old);
    } else {
      b().Code(code);
      Write(n, p, want);
    }
    Finish(p);
  }

  const std::string& file_;
  Scope* scope_ = nullptr;
  Block* block_ = nullptr;
};

}  // namespace

// Parsing, compiling and assembling all throw ScriptError on failure, so the caller either gets
// the whole byte string or nothing.
std::string CompileScript(const std::string& source, const std::string& fileName) {
  const NodePtr root = ParseScript(source, fileName);
  Block block;
  Compiler(fileName).Program(*root, block);
  return AssembleScript(block, fileName);
}

// The bytes are wrapped as a single action record, without the end action.
std::unique_ptr<FActionRecord> CompileScriptRecord(const std::string& source, const std::string& fileName) {
  return std::make_unique<FActionCompiledScript>(CompileScript(source, fileName));
}

}  // namespace zv::script
