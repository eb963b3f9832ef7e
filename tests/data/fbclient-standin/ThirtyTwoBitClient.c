/* A 32-bit library named fbclient.dll, as a 32-bit Firebird installs its
   client: a 64-bit program cannot load it, whatever it exports. */
__declspec(dllexport) int fb_shutdown(unsigned int timeout, const int reason) {
    (void)timeout;
    (void)reason;
    return 0;
}
