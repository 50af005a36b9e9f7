// Where a lower layer acts on a higher one. Each place is a seam of the lower
// layer whose default does not reach upwards; installLinks fills every one of
// them with the higher layer's function. The launch runs it first (and the
// tests' main before any test); the fillings stay through every reset.
// Classes/layers.txt lists these seams by name.
#pragma once

namespace hollin {

// Installs every link; running it again changes nothing.
void installLinks();

}  // namespace hollin
