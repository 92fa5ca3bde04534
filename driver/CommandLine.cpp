/*
 * Turns the program's arguments into a CommandLine and supplies the usage and version texts.
 * ParseCommandLine pulls one argument at a time from an ArgumentReader, reports each recognised
 * option to an OptionsSeen, which refuses repeats and conflicts, and stores the choice in the
 * result. A mistake becomes text in the result's error field, which ends the loop; nothing here
 * prints or exits. Rules that involve files and options together are checked after the loop,
 * because the arguments may come in any order.
 */
#include "driver/CommandLine.h"

namespace orvesta::driver {
namespace {

// Walks the arguments once; an option that takes a value reads it as "--name VALUE" or
// "--name=VALUE".
class ArgumentReader {
 public:
  // Keeps only a view of the arguments, so the caller's array and its strings must outlive the
  // reader.
  explicit ArgumentReader(std::span<const std::string_view> arguments) : arguments_(arguments) {}

  bool Done() const { return next_ >= arguments_.size(); }
  // Does not check the range itself: call it only after Done() has returned false, as the parse
  // loop and TakeValue do.
  std::string_view Next() { return arguments_[next_++]; }

  // True when `argument` is option `name`; its value (empty when there is none) goes to `value`.
  bool TakeValue(std::string_view argument, std::string_view name, std::string& value) {
    // The next argument is taken as the value even when it begins with a dash, which is what lets
    // "--render -" name standard output. With nothing left to read the value is empty.
    if (argument == name) {
      value = Done() ? std::string() : std::string(Next());
      return true;
    }
    // The length test comes first so that indexing at name.size() stays inside the argument. The
    // '=' must follow the name directly: "--songsX" is no match and ends up as an unknown
    // argument.
    if (argument.size() > name.size() && argument.starts_with(name) &&
        argument[name.size()] == '=') {
      // Only the '=' right after the name separates, so "--songs=a=b" gives "a=b". "--songs="
      // gives an empty value, which callers treat like a missing one.
      value = std::string(argument.substr(name.size() + 1));
      return true;
    }
    return false;
  }

 private:
  std::span<const std::string_view> arguments_;
  std::size_t next_ = 0;
};

// Each option may be given once, and of the options that choose one thing (the front end, the
// songs, help or version) only one: a repeated or conflicting option is a mistake to point out,
// not something to settle by order.
class OptionsSeen {
 public:
  // `option` as it is spelled in messages; `group`, when not empty, names the options of
  // which only one may be given ("--window and --terminal").
  void Take(CommandLine& line, std::string_view option, std::string_view group) {
    // Repeats are looked for before groups, so "--window --window" is reported as given twice and
    // not as a conflict between two options.
    for (const std::string_view seen : seen_) {
      if (seen == option) {
        line.error = std::string(option) + " is given twice";
        return;
      }
    }
    for (const std::string_view seenGroup : groups_) {
      // Options without a group are stored with an empty one; without this test "--render" and
      // "--rules" would count as rivals.
      if (!group.empty() && seenGroup == group) {
        line.error = "give one of " + std::string(group);
        return;
      }
    }
    // An option that was refused returns above and is not recorded. The two lists hold views, so
    // callers must pass text that outlives this object, such as literals.
    seen_.push_back(option);
    groups_.push_back(group);
  }

 private:
  std::vector<std::string_view> seen_;
  std::vector<std::string_view> groups_;
};

// Each of these texts is both the key that ties rival options together and the wording put into
// the message "give one of ...".
constexpr std::string_view kFrontEnds = "--window and --terminal";
constexpr std::string_view kSongSources = "--songs DIR and --demo";
constexpr std::string_view kRequests = "--help and --version";

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  ArgumentReader reader(arguments);
  OptionsSeen seen;
  std::string value;
  bool optionsEnded = false;
  // Stops after the argument that caused an error, so the fields then hold only what was read up
  // to there.
  while (!reader.Done() && line.error.empty()) {
    const std::string_view argument = reader.Next();
    // Tested before the option names, so after "--" even "--demo" or a second "--" is a file name.
    // A lone "-" and an empty argument are files as well.
    if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
      line.files.emplace_back(argument);
    } else if (argument == "--") {
      // What follows is a file name even when it starts with a dash.
      optionsEnded = true;
    } else if (argument == "--window") {
      seen.Take(line, "--window", kFrontEnds);
      line.frontEnd = FrontEndKind::kWindow;
    } else if (argument == "--terminal") {
      seen.Take(line, "--terminal", kFrontEnds);
      line.frontEnd = FrontEndKind::kTerminal;
    } else if (reader.TakeValue(argument, "--songs", value)) {
      // Both spellings are recorded under one name, so "--songs a --songs=b" counts as a repeat.
      seen.Take(line, "--songs", kSongSources);
      // Runs after Take and overwrites its message: a second "--songs" without a value is reported
      // as needing a folder.
      if (value.empty()) line.error = "--songs needs a folder";
      line.songSource = SongSource::kFolder;
      line.songFolder = value;
    } else if (reader.TakeValue(argument, "--render", value)) {
      seen.Take(line, "--render", {});
      if (value.empty()) line.error = "--render needs a sound file to write";
      line.render = true;
      line.renderTo = value;
    } else if (reader.TakeValue(argument, "--rules", value)) {
      seen.Take(line, "--rules", {});
      if (value == "written") {
        line.rules = sound::st3::RuleChoice::kAsWritten;
      } else if (value == "st3") {
        line.rules = sound::st3::RuleChoice::kScreamTracker3;
      } else {
        // Also reached with an empty value, so "--rules" at the end of the line needs no check of
        // its own.
        line.error = "--rules takes written or st3";
      }
    } else if (argument == "--demo") {
      seen.Take(line, "--demo", kSongSources);
      line.songSource = SongSource::kDemo;
    } else if (argument == "--help" || argument == "-h") {
      // "-h" is recorded under the long name, so "-h --help" is a repeat.
      seen.Take(line, "--help", kRequests);
      line.showHelp = true;
    } else if (argument == "--version") {
      seen.Take(line, "--version", kRequests);
      line.showVersion = true;
    } else {
      line.error = "unknown argument '" + std::string(argument) + "'";
    }
  }
  // A mistake found in the loop takes precedence over the checks below, which would judge a
  // half-read command line.
  if (!line.error.empty()) return line;
  // These checks hold with a help or version request too: "--help --render OUT" without a file is
  // an error.
  if (line.render) {
    if (line.files.size() != 1) {
      // The default values double as "not given": each front-end or song option sets something
      // else, so a difference from the default means that one was named.
      line.error = "--render takes one FILE";
    } else if (line.frontEnd != FrontEndKind::kAutomatic ||
               line.songSource != SongSource::kCurrentFolder) {
      line.error =
          "--render shows nothing and plays no disk: give no --window, --terminal, "
          "--songs or --demo";
    }
  } else if (!line.files.empty() && line.songSource != SongSource::kCurrentFolder) {
    // Only the song source conflicts with files; "--window" or "--terminal" may go along with
    // them.
    line.error = "files to play take the place of the disk's songs: give no --songs or --demo";
  }
  return line;
}

std::string UsageText() {
  // Adjacent literals join into one string, so each line needs its own "\n". The options and
  // defaults described here have to be kept in step with ParseCommandLine by hand.
  return "Usage: orvesta [--window | --terminal] [--rules=RULES] [--songs DIR | --demo]\n"
         "       orvesta [--window | --terminal] [--rules=RULES] FILE...\n"
         "       orvesta --render OUT [--rules=RULES] FILE\n"
         "\n"
         "Plays the six songs of the disk, found in the current folder unless told otherwise,\n"
         "or the named Scream Tracker 3 modules one after another on the player screen.\n"
         "\n"
         "  --window         show the disk in a window (the default when a display opens)\n"
         "  --terminal       show the disk in this terminal (needs 80x25, 80x50 playing)\n"
         "  --songs DIR, --songs=DIR\n"
         "                   look for the six songs in DIR instead of the current folder\n"
         "  --demo           play the disk's own demo songs, written on first use into\n"
         "                   $XDG_CACHE_HOME/orvesta/demo-songs (~/.cache/orvesta/demo-songs)\n"
         "  --render OUT     play FILE from its first row to the end of the song into the\n"
         "                   sound file OUT as fast as it renders: 44100 Hz 16-bit stereo\n"
         "                   WAV, FLAC when OUT ends in .flac, WAV on standard output for -;\n"
         "                   a pipe or FIFO is streamed as the song renders\n"
         "  --rules=written  play each file as the tracker that saved it played it (the\n"
         "                   default): Impulse Tracker's, Schism Tracker's or OpenMPT's rules\n"
         "                   for their files, Scream Tracker 3's for its own\n"
         "  --rules=st3      play every file by Scream Tracker 3's rules, whoever saved it\n"
         "  --help, -h       show this text\n"
         "  --version        show the version\n"
         "Each option is given at most once, and only one of each pair.\n"
         "\n"
         "Keys in the menu: Up/Down (H/P) choose a song, Enter plays it, Esc quits.\n"
         "Playing: +/- volume, Up/Down (H/P) scroll the comment, Left/Right (K/M) order\n"
         "position, F bass-drum flash, F1-F6 red/green/blue flash down/up, F7/F8 all three;\n"
         "Tab shows the next 16 channels of a song of more; Esc fades the song out (with\n"
         "FILEs: on to the next one), a second Esc stops it.\n"
         "Ctrl-C quits.\n"
         "\n"
         "Exit status: 0 after the farewell or a whole render; 1 for a missing or corrupt song,\n"
         "a skipped file, a render that failed, a sound error, no display or demo songs that\n"
         "could not be written; 2 for a bad argument; 255 after the break key (Ctrl-C); 143\n"
         "when ended by SIGTERM; 129 when the terminal hangs up; 141 when a render's reader\n"
         "stops reading.\n";
}

std::string VersionText() {
  // ORVESTA_VERSION has to be a macro that expands to a string literal, since it is joined with
  // its neighbours at compile time.
  return "orvesta " ORVESTA_VERSION "\n";
}

}  // namespace orvesta::driver
