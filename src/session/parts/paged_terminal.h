// The operator's terminal with the web pages' keys joined to it: every
// reader of keys (the program's keyboard, the pause, the device hold, the
// resume offer) takes keys from it as from the terminal, so that keys from
// a terminal and from any number of pages go one way, in the order they
// came. On a headless run it is a terminal of keys alone.
#pragma once

#include "session/parts/web_face.h"
#include "terminal/operator_terminal.h"

namespace host {

class PagedTerminal final : public OperatorTerminal {
public:
    PagedTerminal(OperatorTerminal& inner, WebFace& web) : inner_(inner), web_(web) {}

    bool available(std::string& error) override { return inner_.available(error); }
    bool open(std::string& error) override { return inner_.open(error); }
    void close() override { inner_.close(); }
    bool active() const override { return inner_.active(); }
    bool gives_keys() const override { return inner_.active() || web_.waits_for_keys(); }
    void abandon() override { inner_.abandon(); }
    void draw(const pc::TextScreen& screen, const std::string& status, const std::string& alert) override {
        inner_.draw(screen, status, alert);
    }
    StatusRoom status_room() const override { return inner_.status_room(); }
    // The terminal's keys, then the pages' that came meanwhile.
    KeyWait wait_keys(KeyBytes& keys, int timeout_ms) override;
    ColourMode colour_mode() const override { return inner_.colour_mode(); }
    std::uint64_t resizes() const override { return inner_.resizes(); }
    short colour_pair(short foreground, short background) override {
        return inner_.colour_pair(foreground, background);
    }

private:
    OperatorTerminal& inner_;
    WebFace& web_;
};

}  // namespace host
