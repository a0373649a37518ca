#pragma once
// nemra-host runs one subcommand per call (see main.cpp for the table):
//   nemra-host [options]                       the main window
//   nemra-host [options] report [--modal|--modeless]
//                                              the main window with the report open
// Options of nemra-host itself, before the command word (see CommandLine.h):
//   --settings FILE    settings file (default: the one NEMRA_SETTINGS names)
//   --module PATH      libestornos.so to load (default: beside the program, or ../lib)
//   --screenshot FILE  after start, save a picture of the windows and quit
#include <QString>
#include <QStringList>

struct HostOptions
{
    QString settingsFile;
    QString modulePath;
    QString screenshotFile;
};

struct HostCommand
{
    const char *name;     // the word on the command line ("" for none)
    const char *usage;    // one line for --help
    bool needsWidgets;    // a QApplication (else a QCoreApplication) is made before run
    int (*run)(const HostOptions &options, const QStringList &arguments);
    // Draws without showing anything (fonts, PDF): runs on the offscreen platform unless
    // QT_QPA_PLATFORM names another, so it needs no display.
    bool offscreen = false;
};
