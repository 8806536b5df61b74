// The host's names of its run-time methods, for the messages that name a call.
#pragma once

// "mdlStart" for 117 and so on; null for a code the host does not name.
const char* host_method_name(int code);
