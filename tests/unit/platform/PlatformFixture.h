// A plain form on the headless backend with recording controls on it.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "vcl/Forms.h"
#include "win/MessageBox.h"
#include "win/backend/headless/Headless.h"

namespace platform_test {

using Log = std::vector<std::string>;

// Records the mouse operations and hover notifications it receives, as "A.down L (x,y)",
// "A.up R (x,y)", "A.click", "A.dbl", "A.enter", "A.leave".
class Probe : public vcl::TCustomControl {
public:
    Probe(vcl::TWinControl* parent, std::string tag, Log* log, win::TRect bounds);
    bool throwOnClick = false;

protected:
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void Click() override;
    void DblClick() override;
    void CMMouseEnter(vcl::TMessage& m) override;
    void CMMouseLeave(vcl::TMessage& m) override;

private:
    std::string tag_;
    Log* log_;
};

// The platform with an application object and nothing else.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void Pump() { vcl::Application->ProcessMessages(); }

    std::optional<vcl::Platform> platform;
    win::backend::HeadlessBackend* headless = nullptr;
};

// A shown main form with two probes, A and B, side by side.
class FormTest : public PlatformTest {
protected:
    void SetUp() override;

    // The pointer to a client point of the form, without processing anything.
    void MoveTo(int x, int y);
    void MoveToScreen(int x, int y) { headless->MovePointer(x, y); }
    win::TPoint ScreenOf(int x, int y) const;

    vcl::TForm* form = nullptr;
    win::backend::HeadlessWindow* window = nullptr;
    Log log;
    Probe* a = nullptr;  // client (10,10)-(60,40)
    Probe* b = nullptr;  // client (100,10)-(150,40)
};

}  // namespace platform_test
