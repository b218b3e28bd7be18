#pragma once
// The executable's command line: the player's flags, or one tool command with its own options.
// A new command is a `Command`, its options here, and its declaration in parseCommandLine.
#include "balance.h"
#include "player_options.h"
#include <string>
#include <vector>

struct CommandLine {
    enum class Command { Play, Validate, Store, Balance };
    Command command = Command::Play;
    PlayerOptions player;
    struct {
        std::string contentDir; // empty: the shipped content
    } validate;
    struct {
        std::string dataDir;            // empty: the default data directory
        std::vector<std::string> words; // the store command and its arguments
    } store;
    BalanceOptions balance;
};

// Parses argv (without the program name). False with a one-line message that starts with the
// command it is about ("tossbrawl: ...", "tossbrawl validate: ...").
bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);
