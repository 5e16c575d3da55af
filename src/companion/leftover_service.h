#pragma once
// A pid file in the runtime directory, kept while a service runs, by which a start finds a service
// that an earlier run left behind (a run that ended without ending its service) and ends it first,
// so that the new service can have the port. Only a process running our service is ended.

#include <string>
#include <vector>

namespace velkora {

// How our service is recognised: the service file it runs and its data directory.
struct ServiceIdentity {
  std::string target;    // run_server.py or the frozen run_server, as a path
  std::string data_dir;  // the value after --data-dir
};

// Whether a command line (program first) runs the service `ours` describes.
bool runs_our_service(const std::vector<std::string>& arguments, const ServiceIdentity& ours);

// Ends the process named in the pid file when it runs our service (logged), leaves any other
// alone, and removes the file. Blocks for at most a second or two.
void end_leftover_service(const ServiceIdentity& ours);

// Records the pid of the service just started; and removes the record once it has ended.
void record_service_pid(int pid);
void forget_service_pid();

}  // namespace velkora
