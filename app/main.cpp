/*
 * Parses the arguments and hands them to the game. An error goes before --help, and --help before
 * --version; each ends the program before RunGame is entered.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/game_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bf::ParsedOptions parsed = bf::ParseCommandLine(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(bf::HelpText().c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::fputs(bf::VersionText().c_str(), stdout);
    return 0;
  }
  return bf::RunGame(parsed.options);
}
