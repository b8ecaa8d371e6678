/*
 * Prints a problem through ProblemCode, as a number and not a name.
 */
#include "network/transport/networkproblem.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, NetworkProblem problem) { return out << ProblemCode(problem); }
