// The processors that this process may run on.
#ifndef OSTRAFEL_WORK_POOL_PROCESSORS_H_
#define OSTRAFEL_WORK_POOL_PROCESSORS_H_

namespace ostrafel {

// The processors that the calling thread may run on: those of its affinity
// mask (taskset, a container's cpuset), which may be fewer than the
// machine's; at least 1.
unsigned usableProcessors();

}  // namespace ostrafel

#endif  // OSTRAFEL_WORK_POOL_PROCESSORS_H_
