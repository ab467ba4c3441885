#pragma once
// The main of every window test: QTEST_MAIN with the program's own
// QApplication, so that events reach the windows as they do in the program
// (one command at a time, escaped exceptions turned into messages).

#include <QTest>

#include "ui/application.h"

#define RAFFOLO_TEST_MAIN(TestObject)            \
    int main(int argc, char** argv) {            \
        raffolo::Application app(argc, argv);    \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        TestObject tc;                           \
        QTEST_SET_MAIN_SOURCE_PATH               \
        return QTest::qExec(&tc, argc, argv);    \
    }
