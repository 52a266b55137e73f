/*
 * Holds the single set of edition flags of the process, created on first use.
 */
#include "foundation/edition_state.h"

namespace foundation {

EditionState& CurrentEdition() {
    static EditionState state;
    return state;
}

}  // namespace foundation
