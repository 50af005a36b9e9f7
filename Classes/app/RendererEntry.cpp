/*
 * Passes the surface size from the Java renderer on to rendererInit; without HOLLIN_HAVE_JNI it
 * compiles to nothing.
 */
#include "app/RendererEntry.h"

#if defined(HOLLIN_HAVE_JNI)
#include "app/AppDelegate.h"

extern "C" {

JNIEXPORT void JNICALL Java_com_quorvel_marrowline_HollinRenderer_nativeInit(JNIEnv* /*env*/, jclass /*cls*/,
                                                                             jint width, jint height) {
    rendererInit(width, height);
}

}  // extern "C"
#endif
