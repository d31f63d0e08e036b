#include "kernel/kernel_context.h"

namespace tw::kernel {

KernelContext& context() {
  static KernelContext ctx;
  return ctx;
}

}  // namespace tw::kernel
