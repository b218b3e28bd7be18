/*
 * Turns the argument list into a CommandLine with CLI11, declaring the player's flags at the top
 * level and each tool's options on a subcommand. Values land directly in the output structure
 * while parsing; afterwards parseCommandLine finds which command was used, rejects mixtures and
 * leftovers, and sets the command. Each failure becomes a one-line message prefixed with the
 * command it concerns.
 */
#include "command_line.h"
#include "store_tool.h"
#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>

// Reads "A-B" or "A" into a level range. False on anything else.
static bool parseLevelRange(const std::string& text, int& first, int& last) {
    // The whole piece must be a number of at least 1: "", "0" and "3x" all fail, the last because
    // parsing stops before the end.
    auto number = [](const char* b, const char* e, int& out) {
        auto [p, ec] = std::from_chars(b, e, out);
        return b != e && ec == std::errc() && p == e && out >= 1;
    };
    const char* b = text.data();
    const char* e = b + text.size();
    const char* dash = std::find(b, e, '-');
    if (dash == e) {
        if (!number(b, e, first)) return false;
        last = first;
        return true;
    }
    // "3-7" gives 3 and 7, while "7-3" fails on the order and "-5" on the empty left side.
    return number(b, dash, first) && number(dash + 1, e, last) && first <= last;
}

// The subcommand given, or the top level for the player.
static const CLI::App& chosen(const CLI::App& cli) {
    // The empty filter yields every declared subcommand, used or not, hence the parsed() test.
    // Callers compare the returned reference by address.
    for (const CLI::App* sub : cli.get_subcommands({}))
        if (sub->parsed()) return *sub;
    return cli;
}

bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    CLI::App cli("tossbrawl", "tossbrawl");
    // Help is the player's own text (playerUsage). At most one command, so that a command's word
    // among the store's arguments stays an argument.
    cli.set_help_flag();
    // Unknown arguments are collected instead of thrown, so that the code below can name the first
    // one with a usage hint.
    cli.allow_extras();
    cli.require_subcommand(0, 1);
    addPlayerOptions(cli, out.player);

    CLI::App* validate = cli.add_subcommand("validate");
    validate->allow_extras();
    textFlag(*validate, "--content", out.validate.contentDir, "a directory");

    CLI::App* store = cli.add_subcommand("store");
    store->allow_extras();
    textFlag(*store, "--data-dir", out.store.dataDir, "a directory");
    store->add_option("words", out.store.words);

    CLI::App* balance = cli.add_subcommand("balance");
    balance->allow_extras();
    BalanceOptions& b = out.balance;
    balance
        ->add_option_function<std::string>(
            "--levels",
            [&b](const std::string& v) {
                // The exception is a ParseError, so its text reaches the user through the second
                // catch below.
                if (!parseLevelRange(v, b.firstLevel, b.lastLevel))
                    throw CLI::ValidationError("--levels needs A-B with 1 <= A <= B, not '" + v + "'",
                                               CLI::ExitCodes::ValidationError);
            })
        ->trigger_on_parse();
    // The range excludes 0, so the "number of cores" default of --jobs applies only when the flag
    // is left out.
    balance->add_option("--seeds", b.seeds)->check(CLI::Range(1, 10000))->trigger_on_parse();
    balance->add_option("--jobs", b.jobs)->check(CLI::Range(1, 1024))->trigger_on_parse();
    textFlag(*balance, "--out", b.outDir, "a folder");
    textFlag(*balance, "--content", b.contentDir, "a directory");

    // Usage hints for unknown options, by command.
    auto hint = [&](const CLI::App& app) -> std::string {
        if (&app == validate) return "(usage: tossbrawl validate [--content DIR])";
        if (&app == store) return std::string("(") + storeToolUsage() + ")";
        if (&app == balance)
            return "(usage: tossbrawl balance [--levels A-B] [--seeds N] [--jobs J] [--out DIR] [--content DIR])";
        return "(see --help)";
    };
    // Returns false so that callers can return its result directly.
    auto fail = [&](const CLI::App& app, const std::string& why) {
        error = "tossbrawl" + (&app == &cli ? std::string() : " " + app.get_name()) + ": " + why;
        return false;
    };

    // CLI11 reads the arguments back to front.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        cli.parse(reversed);
    } catch (const CLI::ArgumentMismatch& e) {
        // A switch given a value ("--no-vsync=2"), or the arguments ran out before a flag's value.
        std::string what = e.what();
        size_t at = what.find(" was given a disallowed flag override");
        if (at != std::string::npos) return fail(chosen(cli), "--" + what.substr(0, at) + " takes no value");
        // The arguments ran out, so the last one is the flag left without its value.
        return fail(chosen(cli), args.back() + " needs a value");
    } catch (const CLI::ParseError& e) {
        return fail(chosen(cli), e.what());
    }
    const CLI::App& app = chosen(cli);
    // Flags before the command's word are taken by the top level, so "tossbrawl --seed 3 balance"
    // ends here.
    if (&app != &cli)
        for (const CLI::Option* opt : cli.get_options())
            if (opt->count() > 0)
                return fail(cli, "give the player's flags or the '" + app.get_name() + "' command, not both");
    std::vector<std::string> extra = app.remaining();
    if (!extra.empty()) return fail(app, "unknown option '" + extra.front() + "' " + hint(app));
    if (&app == validate) {
        out.command = CommandLine::Command::Validate;
    } else if (&app == store) {
        out.command = CommandLine::Command::Store;
    } else if (&app == balance) {
        out.command = CommandLine::Command::Balance;
    } else {
        out.command = CommandLine::Command::Play;
        // Checked only when playing; the tools do not use these options.
        if (!checkPlayerOptions(out.player, error)) return fail(app, error);
    }
    return true;
}
