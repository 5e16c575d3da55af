import 'ant-design-vue/dist/reset.css';
import './app/global.css';
import { startApp } from './app/start';

void startApp();
