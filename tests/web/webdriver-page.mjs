// A W3C WebDriver session (selenium-webdriver's client, talking to a driver
// the test started itself) with the few page operations the browser tests
// use, named as puppeteer names them, so that the same checks drive every
// engine: goto, evaluate, $eval, mouse, keyboard, screenshot.
import { Capabilities, Key, Origin, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';
import { PNG } from 'pngjs';

const keys = {
  ArrowRight: Key.ARROW_RIGHT, ArrowLeft: Key.ARROW_LEFT, End: Key.END, Home: Key.HOME, Tab: Key.TAB,
  Space: ' ', Enter: Key.ENTER, Control: Key.CONTROL, Shift: Key.SHIFT, KeyA: 'a', KeyC: 'c',
};
const key = name => {
  if (!(name in keys))
    throw new Error(`no WebDriver key for ${name}`);
  return keys[name];
};

export class WebDriverPage {
  static async connect(server, capabilities) {
    const driver = WebDriver.createSession(new Executor(new HttpClient(server)), new Capabilities(capabilities));
    await driver.getSession();
    return new WebDriverPage(driver);
  }

  constructor(driver) {
    this.driver = driver;
    const actions = () => driver.actions({ async: true });
    const at = (x, y) => ({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT });
    this.mouse = {
      move: (x, y) => actions().move(at(x, y)).perform(),
      click: (x, y) => actions().move(at(x, y)).press().release().perform(),
    };
    this.keyboard = {
      press: name => actions().keyDown(key(name)).keyUp(key(name)).perform(),
      down: name => actions().keyDown(key(name)).perform(),
      up: name => actions().keyUp(key(name)).perform(),
    };
  }

  // The page's own size (innerWidth x innerHeight) as asked, through the
  // browser window's size: whatever its own bars and frame take is added.
  // The browser takes a new window size in its own time, after setRect has
  // returned: the sizes are read only once the page's has settled (the same
  // in two reads 100 ms apart), else a stale read sends the next size off
  // by as much again.
  async setViewport({ width, height }) {
    const inner = () => this.driver.executeScript('return [innerWidth, innerHeight];');
    const pause = () => new Promise(resolve => setTimeout(resolve, 100));
    const settled = async () => {
      let last = await inner();
      for (let i = 0; i < 30; i++) {
        await pause();
        const now = await inner();
        if (now[0] === last[0] && now[1] === last[1])
          return now;
        last = now;
      }
      return last;
    };
    const seen = [];
    for (let i = 0; i < 5; i++) {
      const [innerWidth, innerHeight] = await settled();
      if (innerWidth === width && innerHeight === height)
        return;
      const rect = await this.driver.manage().window().getRect();
      seen.push(`page ${innerWidth} x ${innerHeight} in a window ${rect.width} x ${rect.height}`);
      await this.driver.manage().window().setRect({
        x: 0, y: 0, width: rect.width + width - innerWidth, height: rect.height + height - innerHeight,
      });
      // Till the page has a new size (at most 3 s).
      for (let wait = 0; wait < 30; wait++) {
        const [nowWidth, nowHeight] = await inner();
        if (nowWidth !== innerWidth || nowHeight !== innerHeight)
          break;
        await pause();
      }
    }
    const [innerWidth, innerHeight] = await settled();
    if (innerWidth !== width || innerHeight !== height)
      throw new Error(`the page is ${innerWidth} x ${innerHeight}, not ${width} x ${height} (${seen.join('; ')})`);
  }

  async goto(address) {
    await this.driver.get(address);
  }

  // fn runs in the page with the arguments given; a promise it returns is
  // awaited, as WebDriver's synchronous script awaits it.
  async evaluate(fn, ...args) {
    return this.driver.executeScript(`return (${fn}).apply(null, arguments);`, ...args);
  }

  async $eval(selector, fn) {
    return this.driver.executeScript(`return (${fn})(document.querySelector(arguments[0]));`, selector);
  }

  // The viewport's pixels in clip, as PNG bytes.
  async screenshot({ clip }) {
    const whole = PNG.sync.read(Buffer.from(await this.driver.takeScreenshot(), 'base64'));
    const part = new PNG({ width: clip.width, height: clip.height });
    PNG.bitblt(whole, part, clip.x, clip.y, clip.width, clip.height, 0, 0);
    return PNG.sync.write(part);
  }

  async close() {
    await this.driver.quit();
  }
}
