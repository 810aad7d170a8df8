// Printer services: the bytes that reach the printer, the status byte, refused ports.
#include "tui/printer_services.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/machine/printer.h"
#include "tui/toolkit_fixture.h"

namespace {

class PrinterServicesTest : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        machine::printer_configure("");
    }
    void TearDown() override {
        machine::printer_shutdown();
        ToolkitFixture::TearDown();
    }
    // What port 0 has printed so far (the spool file LPT1.PRN in the program's directory).
    std::string printed() {
        machine::printer_shutdown();
        return read_file("LPT1.PRN");
    }
};

TEST_F(PrinterServicesTest, LineFeedsGoOutAsCarriageReturnLineFeed) {
    printer_string("A\nB");
    EXPECT_EQ(printed(), "A\r\nB");
}

TEST_F(PrinterServicesTest, FormattedTextKeepsTabsAndBackspaces) {
    printer_printf("%s\t%d\b_\n", "Name", 42);
    EXPECT_EQ(printed(), "Name\t42\b_\r\n");
}

TEST_F(PrinterServicesTest, FormattedTextIsCutAt151Characters) {
    printer_printf("%s", std::string(300, 'x').c_str());
    EXPECT_EQ(printed(), std::string(151, 'x'));
}

TEST_F(PrinterServicesTest, ControlSequences) {
    double_strike_on();
    printer_cr();
    printer_lf();
    printer_backspace();
    printer_tab();
    double_strike_off();
    printer_char(0, 0);  // every byte goes out, NUL and 255 included
    printer_char(0, 255);
    EXPECT_EQ(printed(), std::string("\x1bG\r\n\b\t\x1bH", 8) + std::string("\0\xff", 2));
}

TEST_F(PrinterServicesTest, StatusAndRefusedPorts) {
    EXPECT_EQ(printer_status(0), 0x90);
    EXPECT_EQ(printer_status(0) & kPrinterNotReady, 0);
    EXPECT_NE(printer_status(1) & kPrinterNotReady, 0);  // ports 1 and 2 are off line
    for (int port : {-1, 3, 255}) {
        EXPECT_EQ(printer_char(port, 'x'), -1) << port;
        EXPECT_EQ(printer_status(port), -1) << port;
    }
    EXPECT_EQ(printed(), "");
}

}  // namespace
