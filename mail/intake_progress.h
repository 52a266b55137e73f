// Where the intake pass reports its progress: Quillet's progress window, nothing in Fetchley, a recorder in
// tests.
#pragma once

#include <string_view>

namespace mail {

class IntakeProgress {
public:
    virtual ~IntakeProgress() = default;
    virtual void OpenProgress(std::string_view title, int maximum) = 0;
    virtual void StepProgress(int count) = 0;
    virtual void CloseProgress() = 0;
};

class NoIntakeProgress final : public IntakeProgress {
public:
    void OpenProgress(std::string_view, int) override {}
    void StepProgress(int) override {}
    void CloseProgress() override {}
};

}  // namespace mail
