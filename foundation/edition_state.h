// The program-wide edition flags: bank edition, designer mode and mortgage mode. Each program's start-up
// fills them (Fetchley and Crierbox never set the bank edition or designer mode); tests set them directly.
#pragma once

namespace foundation {

struct EditionState {
    bool bank_edition = false;
    bool designer_mode = false;
    bool mortgage_mode = false;
};

// The flags of this process.
EditionState& CurrentEdition();

// Sets the flags for the lifetime of a scope (tests).
class ScopedEdition {
public:
    explicit ScopedEdition(const EditionState& state) : previous_(CurrentEdition()) { CurrentEdition() = state; }
    ~ScopedEdition() { CurrentEdition() = previous_; }
    ScopedEdition(const ScopedEdition&) = delete;
    ScopedEdition& operator=(const ScopedEdition&) = delete;

private:
    EditionState previous_;
};

}  // namespace foundation
