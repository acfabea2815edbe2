#pragma once
// The syntax of the movie script language (see README.md): source text to a tree of nodes. Every node keeps
// the line it starts on, so errors found later still point at the source.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zv::script {

// A compile error; what() reads "<file>:<line>: <message>".
class ScriptError : public std::runtime_error {
 public:
  ScriptError(const std::string& file, int line, const std::string& message)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), line_(line), message_(message) {}
  int line() const { return line_; }
  const std::string& message() const { return message_; }

 private:
  int line_;
  std::string message_;
};

enum class NodeKind {
  // expressions
  Number,
  String,
  Identifier,
  This,
  True,
  False,
  Null,
  Undefined,
  ArrayLiteral,
  ObjectLiteral,
  Function,
  Member,
  Index,
  Call,
  New,
  Unary,
  PreIncrement,
  PostIncrement,
  Binary,
  Logical,
  Conditional,
  Assign,
  Sequence,
  // statements
  Var,
  ExpressionStatement,
  If,
  While,
  DoWhile,
  For,
  ForIn,
  Switch,
  Case,
  Break,
  Continue,
  Return,
  Throw,
  Try,
  Block,
  Empty
};

struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Node {
  NodeKind kind;
  int line = 0;
  // Identifier and member names, string values, operators ("+", "+=", "++", "typeof"), function names,
  // the loop variable of for-in, the catch name.
  std::string text;
  double number = 0;
  // Children by kind:
  //   ArrayLiteral: elements; ObjectLiteral: values, names in `names`; Function: body statements, parameters
  //   in `names`; Member: object; Index: object, key; Call/New: callee, arguments...; Unary/PreIncrement/
  //   PostIncrement: operand; Binary/Logical/Assign: left, right; Conditional: test, then, else;
  //   Sequence: expressions; Var: initial values (null where none), names in `names`;
  //   ExpressionStatement/Throw: expression; Return: value or nothing; If: test, then, else or nothing;
  //   While: test, body; DoWhile: body, test; For: init, test, update (each may be null), body;
  //   ForIn: object, body (`flag` set for "for (var x in ...)"); Switch: discriminant, cases;
  //   Case: test (null for default), statements; Try: block, catch block or null, finally block or null;
  //   Block: statements.
  std::vector<NodePtr> kids;
  std::vector<std::string> names;
  bool flag = false;  // Function: declared by a statement; ForIn: "var" form

  Node(NodeKind k, int l) : kind(k), line(l) {}
};

// Parses a whole source file into a Block of statements. Throws ScriptError.
NodePtr ParseScript(const std::string& source, const std::string& fileName);

}  // namespace zv::script
