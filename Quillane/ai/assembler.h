#pragma once
// From the tree read from code text to the section's commands, the other way from lowering: an if
// head's distance is the size of its block (with its closing jump), an else head's the size of its
// block, both worked out on the tree.
#include "commandline.h"
#include "parser.h"

// The commands of a read tree, in order. A command of the jump function right after an if block
// (an else head or a plain jump) ends the block; any other block gets its own closing jump of
// distance 0. A block's commands are compiled before its head, so the problems are met in that
// order: blank lines and unknown names are listed and compiling goes on; the first other error
// (the parser's Fault included) is raised and ends it.
CodeCommandList assemble_commands(const aisyntax::ParseResult& parsed, const CommandLineCompiler& compiler,
                                  aisyntax::Diagnostics& diagnostics);
