// The renderer's native initialisation entry that the host's Java renderer
// ("com/quorvel/marrowline/HollinRenderer", static native "nativeInit" "(II)V")
// calls with the surface size whenever its GL surface is created. It lives
// beside the application delegate it starts, and is compiled where jni.h is
// found, as the host's other entry points are (host/jni/).
#pragma once

#if defined(HOLLIN_HAVE_JNI)
#include <jni.h>

extern "C" {
JNIEXPORT void JNICALL Java_com_quorvel_marrowline_HollinRenderer_nativeInit(JNIEnv* env, jclass cls, jint width,
                                                                             jint height);
}
#endif
