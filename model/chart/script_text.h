// The text of a block's script as its author wrote it: one statement per
// numbered line, numbered as the block body announces its lines to the line
// hook, with blank and comment lines where the numbering has gaps. The
// debugger shows it and the coverage report renders it; nothing runs it.
//
// Plain data with no dependencies, so that the tools can be built with it
// without reaching into the model library (which they drive only through
// mexFunction).
#pragma once

struct ScriptLine {
  int number;      // 1, 2, 3, ... in order
  bool statement;  // announced by the line hook before it runs
  const char* text;
};

struct ScriptText {
  const ScriptLine* lines;
  int count;
};

extern const ScriptText kChart1ScriptText;  // forward kinematics
extern const ScriptText kChart2ScriptText;  // resolved rates
extern const ScriptText kChart3ScriptText;  // reference trajectory
