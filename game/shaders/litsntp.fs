#version 420
// Translucent lit surface: like litsn.fs, with the opacity of the diffuse alpha.

#include "lighting.glsl"

void main() {
    vec4 diffuse = texture(diffuseTexture, texCoord);
    vec3 specularColor = texture(specularTexture, texCoord).rgb;
    float spotReach;
    fragColor = vec4(shade(diffuse.rgb, specularColor, spotReach), diffuse.a);
}
