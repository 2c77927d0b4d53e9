// The kiv-ui test application behind its test host, in Debian's Chromium.
import { programBinary, startHost as startProgramHost, withProgram } from './host.mjs';

export { CHROMIUM_ARGS, launch, textIs } from './host.mjs';

export function appBinary() {
  return programBinary('KIV_UI_TESTAPP');
}

export function startHost(options) {
  return startProgramHost(appBinary(), options);
}

export function withApp(name, body, { permissions = [] } = {}) {
  return withProgram(appBinary(), name, body, { permissions, ready: '#clicks' });
}
