// test: the driver's availability test of one camera.
#include "tools/msbhost/camera_arguments.h"

int command_test(CommandContext& c) {
    CameraArguments camera;
    std::string error;
    if (!read_camera_arguments(c.args, false, camera, error)) return fail(error, EXIT_USAGE);
    std::fprintf(stderr, "msbhost: testing model %d\n", camera.model);
    int result = c.driver.test_availability(camera.umsid, camera.config.tree());
    std::fprintf(stderr, "msbhost: availability test answered %d\n", result);
    // Zero is the driver's answer for an available camera; every other value ends in EXIT_FAILED,
    // with the raw number kept in the JSON for the caller to read.
    return finish(JsonLine().add("model", camera.model).add("result", result), result == 0 ? EXIT_OK : EXIT_FAILED);
}
