#version 420
// Opaque lit surface: diffuse and specular maps, normal map, up to 16 point and spot lights.

#include "lighting.glsl"

void main() {
    vec3 albedo = texture(diffuseTexture, texCoord).rgb;
    vec3 specularColor = texture(specularTexture, texCoord).rgb;
    float spotReach;
    fragColor = vec4(shade(albedo, specularColor, spotReach), 1.0);
}
