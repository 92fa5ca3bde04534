#pragma once
// A stream whose every line goes out with the program's name in front ("orvesta: song.mod:
// ..."), as a command-line tool's messages do, so a message among other programs' output says
// whose it is. The parts of the program that find problems write them without the name: the
// page and the tests read them as they are.

#include <ostream>
#include <streambuf>
#include <string>
#include <utility>

namespace orvesta::driver {

class ProblemLines : public std::ostream {
 public:
  ProblemLines(std::string prefix, std::ostream& target)
      : std::ostream(&buffer_), buffer_(std::move(prefix), target) {}

 private:
  class Buffer : public std::streambuf {
   public:
    Buffer(std::string prefix, std::ostream& target)
        : prefix_(std::move(prefix)), target_(target) {}

   protected:
    int_type overflow(int_type character) override {
      if (traits_type::eq_int_type(character, traits_type::eof()))
        return traits_type::not_eof(character);
      if (atLineStart_) target_ << prefix_;
      const char c = traits_type::to_char_type(character);
      target_.put(c);
      atLineStart_ = c == '\n';
      if (atLineStart_) target_.flush();
      return character;
    }
    int sync() override {
      target_.flush();
      return target_ ? 0 : -1;
    }

   private:
    std::string prefix_;
    std::ostream& target_;
    bool atLineStart_ = true;
  };

  Buffer buffer_;
};

}  // namespace orvesta::driver
