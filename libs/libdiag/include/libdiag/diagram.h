#pragma once
// libdiag::Diagram: the parsed model of one diagram text, of one of four kinds.
//
//   graph / seq / tree / erd      (the kind line; without one a text is a graph)
//
// All texts are owned copies; nothing borrows from the diagram text. Lists keep source order.
// The enumerations keep the byte values of the diagram language's documentation.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace libdiag {

// ---- graph ----
enum class Direction : uint8_t { Down = 0, Right = 1, Left = 2, Up = 3 };  // "dir: down" ...
enum class GraphShape : uint8_t { Box = 0, Diamond = 1, Circle = 2, Dot = 3, Cyl = 4, Cloud = 5, Person = 6 };
enum class EdgeKind : uint8_t { Forward = 0, Back = 1, Line = 2, Both = 3 };  // -> <- -- <->

struct GraphStatement {
  struct Node {
    std::string name;                  // an identifier
    std::optional<std::string> label;  // may hold line feeds
    GraphShape shape = GraphShape::Box;
  };
  struct Edge {
    std::string from, to;              // dotted names, as written (qualified by the layout)
    std::optional<std::string> label;  // only the last edge of a chain carries one
    EdgeKind kind = EdgeKind::Forward;
  };
  struct Group {
    std::string name;
    std::vector<GraphStatement> statements;
    std::optional<std::string> label;
  };
  std::variant<Node, Edge, Group> value;
};

struct GraphDiagram {
  std::vector<GraphStatement> statements;
  Direction direction = Direction::Down;
};

// ---- sequence ----
enum class FrameKind : uint8_t { Loop = 0, Alt = 1, Group = 2 };

struct SeqStatement;

struct ElseBranch {
  std::string label;
  std::vector<SeqStatement> body;
};

struct SeqStatement {
  struct Message {
    std::string from, to;  // identifiers
    std::string label;
    bool dashed = false;   // "-->"
  };
  struct Note {
    std::vector<std::string> actors;  // one or two names
    std::string text;
  };
  struct Frame {
    FrameKind kind = FrameKind::Loop;
    std::string label;
    std::vector<SeqStatement> body;
    std::optional<ElseBranch> else_branch;
  };
  std::variant<Message, Note, Frame> value;
};

struct SeqDiagram {
  std::vector<SeqStatement> statements;
  // Absent without an "actors:" line; present (maybe empty) with one.
  std::optional<std::vector<std::string>> actors;
};

// ---- tree ----
struct TreeNode {
  std::string name;
  std::optional<std::string> label;  // shown instead of the name when present
  std::vector<TreeNode> children;
};

struct TreeDiagram {
  std::vector<TreeNode> roots;
};

// ---- entity-relationship ----
enum class FieldMark : uint8_t { PrimaryKey = 0, ForeignKey = 1, Unique = 2, NotNull = 3 };  // PK FK UK NN
enum class Cardinality : uint8_t { OneToOne = 0, OneToMany = 1, ManyToMany = 2 };            // -- -< >-<

struct ErdField {
  std::string name, type_name;
  std::vector<FieldMark> marks;  // written order, repeats kept
};

struct ErdTable {
  std::string name;
  std::vector<ErdField> fields;
};

// Tables and fields named here need not be declared; nothing compares them.
struct ErdRelation {
  std::string from_table, from_field, to_table, to_field;
  Cardinality kind = Cardinality::OneToOne;
};

struct ErdDiagram {
  std::vector<ErdTable> tables;
  std::vector<ErdRelation> relations;
};

// ---- the whole ----
struct Diagram {
  std::variant<GraphDiagram, SeqDiagram, TreeDiagram, ErdDiagram> value;  // tags 0..3
};

}  // namespace libdiag
