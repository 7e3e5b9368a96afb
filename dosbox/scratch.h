// The bridge's private temporary folder, removed with all it holds.
#pragma once
#include <string>

namespace bridge {

class Scratch {
public:
    Scratch() = default;
    ~Scratch() { remove(); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // Makes a fresh folder under TMPDIR, or /tmp when TMPDIR is unset or unsafe to hand to DOSBox.
    bool create();
    void remove();
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace bridge
