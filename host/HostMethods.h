// The static methods of the host activity class, with the Java signatures
// under which the host offers them.
#pragma once

#include <string>

namespace host {

// The host activity class, in the slash form the Java VM looks classes up by.
constexpr const char* kHostClassName = "com/quorvel/marrowline/Hollin";

struct HostMethod {
    const char* name;
    const char* signature;
};

// Every host method the game calls, in a fixed order.
const HostMethod* hostMethodsBegin();
const HostMethod* hostMethodsEnd();
// The method of that name, or none when the game never calls it.
const HostMethod* findHostMethod(const std::string& name);

}  // namespace host
