// The application framework's command-line walk: each argument after the
// program name goes to ParseParam in order. An argument that begins with '-'
// or '/' is a flag and loses that first character; any other argument is
// passed whole. Nothing else of the framework's own handling exists here, so
// no file name or shell command is ever taken from the command line.
#pragma once

namespace overta::platform {

class CCommandLineInfo {
public:
    virtual ~CCommandLineInfo() = default;
    virtual void ParseParam(const char* param, bool flag, bool last) = 0;
};

void ParseCommandLine(int argc, const char* const* argv, CCommandLineInfo& info);

}  // namespace overta::platform
